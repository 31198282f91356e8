// What differs between terminals, read once from terminfo (libtinfo) at
// start, with the xterm forms where the entry says nothing.
#pragma once
#include <string>

#include "machine/term/terminal_flavor.h"

namespace kd {

struct TerminfoStrings {
  std::string enterAltScreen = "\x1b[?1049h";
  std::string leaveAltScreen = "\x1b[?1049l";
  std::string hideCursor = "\x1b[?25l";
  std::string showCursor = "\x1b[?25h";
  std::string keypadOn = "\x1b[?1h\x1b=";
  std::string keypadOff = "\x1b[?1l\x1b>";
  std::string blockCursor = "\x1b[1 q";
  std::string underlineCursor = "\x1b[3 q";
  std::string defaultCursor = "\x1b[0 q";
  bool keyProtocols = true;       // modifyOtherKeys and the kitty protocol may be asked for
  bool palette = true;            // OSC 4 / OSC 104 for colour 0
  bool known = false;             // TERM has an entry
  bool cursorAddressing = false;  // the entry can move the cursor
  int colours = 8;                // the entry's "colors"; 0 when it names none
  bool title = false;             // OSC 2 sets a title (the entry says so, or TERM's family has one)
  bool titleStack = false;        // xterm's title stack (CSI 22 t, CSI 23 t)

  // TERM's entry (term: its name; fd: the terminal).
  static TerminfoStrings load(const std::string& term, int fd);
  // The forms used without an entry: xterm's, less what the console
  // would print.
  static TerminfoStrings builtIn(TerminalFlavor flavor);
};

}  // namespace kd
