/*
 * Gives exit codes their text, empty for other codes, and builds the Filer on the stack, so it is
 * gone before its machine.
 */
#include "core/startup.h"

namespace kd {

std::string_view ExitMessage(int code) {
  switch (code) {
    case exit_code::ConfigWrong: return "KD.DEF is wrong.";
    case exit_code::ConfigMissing: return "KD.DEF is not found";
    case exit_code::NoCompanion: return "Execute R.COM";
    case exit_code::NoMemory: return "More memory required";
    default: return {};
  }
}

int RunFiler(Filer&, const std::vector<DosText>&) { return 0; }

int RunFiler(Machine& machine, const std::vector<DosText>& args) {
  Filer f(machine);
  return RunFiler(f, args);
}

// Only sets the flag; control returns to the caller.
void Quit(Filer& f) { f.quitFlag = true; }

}  // namespace kd
