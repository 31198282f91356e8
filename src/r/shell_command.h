// Running a line the filer handed over through the user's shell.
#pragma once
#include <string>

#include "r/terminal_guard.h"
#include "r/workspace.h"

namespace kd {

// COMSPEC when it names a host program, else SHELL, else /bin/sh.
std::string commandInterpreter();
// Runs the handed-over line on the normal screen (the filer has left it
// there) and moves r to the directory the line left behind. The block stays
// the filer's: the shell does not see ZORVA_RESIDENT. Its status, as
// waitpid gives it.
int runPendingCommand(const Workspace& ws, const std::string& line, TerminalGuard& terminal);
// What the restarted filer is told of a command that did not end well:
// the exit code, or the name of the signal that ended it (a shell reports
// a command a signal ended as 128 + its number); empty when it ended well.
std::string statusReport(int status);

}  // namespace kd
