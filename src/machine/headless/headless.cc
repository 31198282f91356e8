#include "machine/headless/headless.h"

#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>

namespace kd {

ScriptedKeyboard& scriptedKeyboard(Machine& machine) {
  return dynamic_cast<ScriptedKeyboard&>(*machine.keyboard);
}

namespace {

DosOptions dosOptions(const HeadlessOptions& o) {
  DosOptions d;
  d.drives = o.drives;
  d.codePage = o.codePage;
  d.memoryKiB = o.memoryKiB;
  d.hostCwd = o.hostCwd;
  d.programHostPath = o.programHostPath;
  d.environment = o.environment;
  d.extendedAttributes = o.extendedAttributes;
  return d;
}

// A fresh block in a private directory that goes with the machine.
void attachFreshState(Machine& machine) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kd-headless-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return;
  std::string path = tmpl + "/state";
  if (createStateFile(path) && machine.attachResident(path)) {
    machine.resident.removeWhenDetached(tmpl);
    return;
  }
  std::filesystem::remove_all(tmpl);
}

}  // namespace

// A named state file that cannot be attached leaves the machine without the
// companion, so a test can watch the filer refuse to start.
std::unique_ptr<Machine> makeHeadlessMachine(const HeadlessOptions& o) {
  auto machine = std::make_unique<Machine>(dosOptions(o), o.emsPages, o.rows, o.columns,
                                           std::make_unique<ScriptedKeyboard>());
  if (o.stateFile.empty()) {
    attachFreshState(*machine);
  } else {
    if (!std::filesystem::exists(o.stateFile)) createStateFile(o.stateFile);
    machine->attachResident(o.stateFile);
  }
  return machine;
}

}  // namespace kd
