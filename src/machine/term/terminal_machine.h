// The machine on the real terminal: the video BIOS shown through the
// terminal display, the keyboard BIOS read from it, and commands handed
// the terminal while they run.
#pragma once
#include <memory>
#include <string>

#include "machine/machine.h"

namespace kd {

// Nothing, and the reason in error, when the process has no terminal or
// one the filer cannot draw on. Nothing has been sent to it then.
std::unique_ptr<Machine> makeTerminalMachine(DosOptions dosOptions, unsigned emsPages,
                                             std::string* error = nullptr);

}  // namespace kd
