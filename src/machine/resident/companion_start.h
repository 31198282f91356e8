// The filer started alone, from a shell without the kd function, starts its
// companion itself: the r installed beside it, which runs it again with the
// state block shared. Only the shell function can change the shell's
// directory on exit; the filer works the same either way.
#pragma once
#include <string>
#include <vector>

namespace kd {

// Set in the environment of the r the filer starts, so that a filer that
// comes back without the companion's block (an r that is not the companion,
// or one that failed) does not start it again. r removes it at once, so
// the commands it runs, and a filer started from them, do not see it.
constexpr const char* kCompanionStartedVariable = "ZORVA_STARTED_R";

// Replaces this process with the r beside the program, given the program's
// own path and ARGS (after "--"), when the companion's variable is not set,
// this program did not start r already, and such an r is there, is not
// this program, and can be run. Returns when it does not (the filer then
// says it needs the companion).
void startCompanionBesideMe(const std::vector<std::string>& args);

}  // namespace kd
