// The private directory of this run: the shell's report of its directory,
// when TMP was unset the filer's TMP, and the state file where the host has
// no sealed memory files.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kd {

struct Workspace {
  std::string dir;
  std::string sharedTmpDir;  // the private folder made in a TMP others may write into
  // Where the workspaces of gone r's are looked for: TMPDIR, and a shared TMP.
  std::vector<std::string> sweptFolders;
  std::string stateFile() const { return dir + "/state"; }
  std::string cwdReport() const { return dir + "/cwd"; }
  std::string tmp() const { return dir + "/tmp"; }
};

// In TMPDIR, mode 0700, named for r's process; says why not.
std::optional<Workspace> makeWorkspace();
// The workspaces of this user's r's that are gone (killed by a signal r
// cannot catch), in the workspace's swept folders.
void removeStaleWorkspaces(const Workspace& ws);
// The filer gets a private TMP of its own when the user set none, and a
// private folder inside TMP when others may write into it (a sticky /tmp):
// there no one else can plant, read or change the files it writes.
bool provideTmp(Workspace& ws);
// The workspace and everything the filer or a command left in it; links
// are removed, never followed.
void removeTree(const std::string& dir);

}  // namespace kd
