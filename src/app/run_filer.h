// The filer's entry: start-up, the main loop, QUIT into the exit path and
// the one exit procedure every end of the program passes through.
#pragma once
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "model/exit.h"
#include "model/filer.h"

namespace kd {

// The message of an exit code, empty for codes without one. A run-time
// error (a host exception) prints its own cause instead.
std::string_view ExitMessage(int code);

// Runs the filer on the machine and returns its exit code. The Filer form
// lets tests look at the listings and marks after the run; a run that ended
// because the scripted keyboard ran out of keys keeps its screen and
// storage as they were.
int RunFiler(Machine& machine, const std::vector<DosText>& args);
int RunFiler(Filer& f, const std::vector<DosText>& args);

// QUIT (internal command row 1): the loop ends after this command.
void Quit(Filer& f);

}  // namespace kd
