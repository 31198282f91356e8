// What every configuration table holds after any KD.DEF, however broken:
// each text's stored length within its capacity, each start directory
// empty or ending in a backslash. The fuzzer checks it after every input.
#pragma once
#include "model/tables.h"

namespace kd {

bool TablesHoldTheirShape(const ConfigTables& tables);

}  // namespace kd
