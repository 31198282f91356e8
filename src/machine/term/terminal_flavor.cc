/*
 * Sorts terminal names by prefix; a name matching neither family, even an empty one, becomes
 * Xterm.
 */
#include "machine/term/terminal_flavor.h"

namespace kd {

TerminalFlavor terminalFlavorFor(std::string_view term) {
  if (term == "linux" || term.starts_with("linux-")) return TerminalFlavor::Linux;
  if (term.starts_with("rxvt")) return TerminalFlavor::Rxvt;
  return TerminalFlavor::Xterm;
}

}  // namespace kd
