// Starting the filer and waiting for it.
#pragma once
#include <string>
#include <vector>

#include "r/state_handle.h"
#include "r/terminal_guard.h"

namespace kd {

// Runs the filer with the state block and the directory watch handed down;
// its exit code (127 when it could not be started).
int runFiler(const StateHandle& state, const std::vector<std::string>& program, TerminalGuard& terminal);

}  // namespace kd
