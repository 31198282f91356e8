#include "r/workspace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kd {
namespace {

constexpr const char kPrefix[] = "zorva-";

// zorva-PID-XXXXXX: the r that made it.
std::string folderName() { return std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX"; }

std::optional<std::string> makePrivateFolder(const std::string& base) {
  std::string tmpl = base + "/" + folderName();
  if (!mkdtemp(tmpl.data())) return std::nullopt;  // mode 0700
  return tmpl;
}

// The pid in a workspace's name, 0 when it is not one of ours.
pid_t ownerOf(const char* name) {
  if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0) return 0;
  const char* digits = name + sizeof kPrefix - 1;
  char* end = nullptr;
  long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '-' || std::strlen(end) != 7 || pid <= 0) return 0;
  return pid_t(pid);
}

bool gone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// A workspace is this user's folder (not a link) whose r no longer runs.
void removeStaleIn(const std::string& base) {
  DIR* d = opendir(base.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    pid_t pid = ownerOf(e->d_name);
    if (pid == 0 || pid == getpid()) continue;
    std::string path = base + "/" + e->d_name;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    if (gone(pid)) removeTree(path);
  }
  closedir(d);
}

// Others may write into the folder (a sticky /tmp), or it is not ours.
bool sharedWithOthers(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0 || st.st_uid != geteuid();
}

}  // namespace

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
  std::optional<std::string> dir = makePrivateFolder(base);
  if (!dir) {
    std::fprintf(stderr, "r: cannot make a private directory in %s: %s\n", base.c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  return Workspace{*dir, {}, {base}};
}

void removeStaleWorkspaces(const Workspace& ws) {
  for (const std::string& folder : ws.sweptFolders) removeStaleIn(folder);
}

bool provideTmp(Workspace& ws) {
  const char* tmp = getenv("TMP");
  if (tmp && *tmp) {
    std::string shared = tmp;
    if (!sharedWithOthers(shared)) return true;
    if (shared != ws.sweptFolders.front()) ws.sweptFolders.push_back(shared);
    std::optional<std::string> dir = makePrivateFolder(shared);
    if (!dir) return true;  // the filer's files there are still made new, and only its own taken
    ws.sharedTmpDir = *dir;
    return setenv("TMP", dir->c_str(), 1) == 0;
  }
  if (mkdir(ws.tmp().c_str(), 0700) != 0) return false;
  return setenv("TMP", ws.tmp().c_str(), 1) == 0;
}

}  // namespace kd
