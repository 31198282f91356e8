#include "machine/term/terminfo.h"

namespace kd {

TerminfoStrings TerminfoStrings::builtIn(TerminalFlavor flavor) {
  TerminfoStrings t;
  if (flavor == TerminalFlavor::Linux) {
    t.keyProtocols = false;  // the console would print parts of them
    t.palette = false;
    // The console's own cursor-size control.
    t.blockCursor = "\x1b[?6c";
    t.underlineCursor = "\x1b[?2c";
    t.defaultCursor = "\x1b[?0c";
  }
  return t;
}

}  // namespace kd
