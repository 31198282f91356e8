/*
 * Writes the directory and a newline to a file it creates or empties; a failed open or write goes
 * unreported.
 */
#include "r/cd_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/unique_fd.h"

namespace kd {

void writeCdFile(const std::string& path, const std::string& dir) {
  if (path.empty() || dir.empty()) return;
  unique_fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return;
  std::string line = dir + "\n";
  (void)!write(fd.get(), line.data(), line.size());
}

}  // namespace kd
