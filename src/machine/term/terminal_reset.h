// The sequences that turn the filer's terminal modes on and off: keypad,
// modifyOtherKeys, the kitty keyboard protocol, and the whole reset that
// puts a terminal back after the filer (the filer's own exit, a signal
// handler, or the companion after the filer died).
#pragma once
#include <string>
#include <string_view>

#include "machine/term/terminfo.h"

namespace kd {

std::string keyModesOnSequence(const TerminfoStrings& s);
std::string keyModesOffSequence(const TerminfoStrings& s);
// Pops the kitty flags of the alternate screen (when on it), leaves it,
// resets colours, palette colour 0 (when changed), the cursor's shape and
// visibility, and the key modes of the normal screen.
// titlePushed: the title the terminal had is popped back from its stack.
std::string resetSequence(const TerminfoStrings& s, bool altScreen, bool paletteChanged,
                          bool titlePushed = false);
// xterm's title stack, and OSC 2 with a title made safe to send: no
// control character of C0 or C1 reaches the terminal.
inline constexpr const char* kTitlePush = "\x1b[22;2t";
inline constexpr const char* kTitlePop = "\x1b[23;2t";
std::string titleSequence(std::string_view text);

}  // namespace kd
