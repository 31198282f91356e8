#include "r/workspace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace kd {

void removeTree(const std::string& dir) {
  nftw(
      dir.c_str(),
      [](const char* path, const struct stat*, int, FTW*) {
        (void)!remove(path);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

std::optional<Workspace> makeWorkspace() {
  const char* tmpdir = getenv("TMPDIR");
  std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string tmpl = base + "/zorva-XXXXXX";
  if (!mkdtemp(tmpl.data())) {  // mode 0700
    std::fprintf(stderr, "r: cannot make a private directory in %s: %s\n", base.c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  return Workspace{tmpl};
}

bool provideTmp(const Workspace& ws) {
  const char* tmp = getenv("TMP");
  if (tmp && *tmp) return true;
  if (mkdir(ws.tmp().c_str(), 0700) != 0) return false;
  return setenv("TMP", ws.tmp().c_str(), 1) == 0;
}

}  // namespace kd
