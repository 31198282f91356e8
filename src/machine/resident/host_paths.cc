/*
 * Asks the kernel for the running program's own file and for the kind of file a host path names;
 * sibling names are built from the former.
 */
#include "machine/resident/host_paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kd {

std::string ownPath() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string();
}

std::string besideMe(const std::string& name) {
  std::string self = ownPath();
  if (self.empty()) return name;
  // "/opt/kd/kd" and "r" give "/opt/kd/r": the cut falls just after the last slash.
  return self.substr(0, self.rfind('/') + 1) + name;
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace kd
