#include "console/terminal_title.h"

#include <string>

#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

std::string Program() { return JapaneseBuild() ? "kdj" : "kd"; }

}  // namespace

void TitleForWindows(Filer& f) {
  std::string host;
  if (!ok(f.machine.dos.dosToHost(CurrentPath(f.state()).str() + ".", host))) host.clear();
  f.machine.setTitle(host.empty() ? Program() : Program() + ": " + host);
}

void TitleForOperation(Filer& f, int percent) {
  f.machine.setTitle(Program() + ": " + std::to_string(percent) + "%");
}

}  // namespace kd
