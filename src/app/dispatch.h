// What one key press does: the six movement codes, the 38 internal
// commands, then the 99 external commands of KD.DEF.
#pragma once
#include <cstdint>

#include "model/filer.h"
#include "model/tables.h"

namespace kd {

using CommandHandler = void (*)(Filer&);

// Called once per key by the main loop, and again from inside the marking
// commands with 05h or 18h; re-entrant. key is upper-cased. A key whose
// code is FFh (no code in KEYTABLE) matches no binding, not even the
// unbound ones, so it only beeps.
void DispatchKey(Filer& f, std::uint8_t key, std::uint8_t mods);

}  // namespace kd
