// Starting the filer and waiting for it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "r/companion_main.h"
#include "r/state_handle.h"
#include "r/terminal_guard.h"

namespace kd {

// Runs the filer with the state block and the directory watch handed down,
// and with the status of the command just run when it did not end well;
// its exit code (127 when it could not be started). A program that is this
// one, beside it, runs as the filer built in. meanwhile (when set) runs
// while the filer starts, which waits for it to end before its first
// screen.
int runFiler(const StateHandle& state, const std::vector<std::string>& program, const std::string& status,
             TerminalGuard& terminal, BuiltInFiler filer, const std::function<void()>& meanwhile = {});

}  // namespace kd
