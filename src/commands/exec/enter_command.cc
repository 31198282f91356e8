#include "commands/exec/enter_command.h"

#include "core/filer.h"

namespace kd {

void EnterKeyCommand(Filer&) {}
void EnterDirectory(Filer&, int) {}

}  // namespace kd
