// The machine on the real terminal: the video BIOS shown through the
// terminal display, the keyboard BIOS read from it, and commands handed
// the terminal while they run.
#pragma once
#include <memory>

#include "machine/machine.h"

namespace kd {

// Nothing when the process has no terminal.
std::unique_ptr<Machine> makeTerminalMachine(DosOptions dosOptions, unsigned emsPages);

}  // namespace kd
