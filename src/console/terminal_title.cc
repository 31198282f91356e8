/*
 * Builds the terminal's title from the program's name and either the current directory in its host
 * form or a percentage; if the path cannot be translated, the name stands alone.
 */
#include "console/terminal_title.h"

#include <string>

#include "machine/machine.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/state_block.h"

namespace kd {

namespace {

std::string Program() { return JapaneseBuild() ? "kdj" : "kd"; }

}  // namespace

void TitleForWindows(Machine& machine, const StateBlock& state) {
  std::string host;
  if (!ok(machine.dos.dosToHost(CurrentPath(state).str() + ".", host))) host.clear();
  machine.setTitle(host.empty() ? Program() : Program() + ": " + host);
}

void TitleForOperation(Machine& machine, int percent) {
  machine.setTitle(Program() + ": " + std::to_string(percent) + "%");
}

}  // namespace kd
