// The private directory of this run: the shell's report of its directory,
// when TMP was unset the filer's TMP, and the state file where the host has
// no sealed memory files.
#pragma once
#include <optional>
#include <string>

namespace kd {

struct Workspace {
  std::string dir;
  std::string stateFile() const { return dir + "/state"; }
  std::string cwdReport() const { return dir + "/cwd"; }
  std::string tmp() const { return dir + "/tmp"; }
};

std::optional<Workspace> makeWorkspace();  // in TMPDIR, mode 0700; says why not
// The filer gets a private TMP of its own when the user set none.
bool provideTmp(const Workspace& ws);
// The workspace and everything the filer or a command left in it; links
// are removed, never followed.
void removeTree(const std::string& dir);

}  // namespace kd
