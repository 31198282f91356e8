// The sequences that turn the filer's terminal modes on and off: keypad,
// modifyOtherKeys, the kitty keyboard protocol, and the whole reset that
// puts a terminal back after the filer (the filer's own exit, a signal
// handler, or the companion after the filer died).
#pragma once
#include <string>

#include "machine/term/terminfo.h"

namespace kd {

std::string keyModesOnSequence(const TerminfoStrings& s);
std::string keyModesOffSequence(const TerminfoStrings& s);
// Pops the kitty flags of the alternate screen (when on it), leaves it,
// resets colours, palette colour 0 (when changed), the cursor's shape and
// visibility, and the key modes of the normal screen.
std::string resetSequence(const TerminfoStrings& s, bool altScreen, bool paletteChanged);

}  // namespace kd
