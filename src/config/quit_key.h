// No configuration may leave the user without a way out: when KD.DEF
// binds no key to QUIT, F10 quits, unless F10 already does something else.
#pragma once
#include "model/tables.h"

namespace kd {

constexpr int kQuitRow = 1;
constexpr KeyBinding kQuitFallbackKey{0, 0x89};  // F10, no modifiers

// True when QUIT has a key afterwards: its own, or F10 given to it here.
// False when it has none and F10 is bound to another command.
bool GiveQuitAKey(ConfigTables& tables);

}  // namespace kd
