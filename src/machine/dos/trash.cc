#include "machine/dos/trash.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/host_paths.h"

namespace kd::dos_detail {

namespace {

struct TrashPlace {
  std::string dir;     // holds files/ and info/
  std::string topdir;  // empty: the home trash, whose info paths are absolute
};

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The device of the nearest directory of path that exists.
bool deviceOfNearest(std::string path, dev_t& dev) {
  for (;;) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (errno != ENOENT || path == "/" || path.empty()) return false;
    path = parentOf(path);
  }
}

// The directories down to path, made with mode 0700 where missing; a link
// on the way is followed, as the user may keep ~/.local elsewhere.
int madeDirectory(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  if (path != "/" && !path.empty())
    if (int e = madeDirectory(parentOf(path)); e != 0) return e;
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

// The trash directory itself and its two folders must be ours.
int trashFolders(const std::string& dir) {
  for (const char* sub : {"", "/files", "/info"}) {
    std::string path = dir + sub;
    if (int e = madeDirectory(path); e != 0) return e;
    // The trash's own folders are never links, nor another user's.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (st.st_uid != geteuid()) return EACCES;
  }
  return 0;
}

// The highest directory above entryDir on the same device: where the
// file system is mounted.
std::string topDirectory(const std::string& entryDir, dev_t dev) {
  std::string top = entryDir;
  while (top != "/") {
    std::string up = parentOf(top);
    struct stat st {};
    if (stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
    top = up;
  }
  return top;
}

int placeFor(const std::string& entryDir, dev_t dev, const std::string& dataHome, TrashPlace& place) {
  if (dataHome.empty()) return EACCES;
  std::string home = hostChild(dataHome, "Trash");
  dev_t homeDev{};
  // Where the home's file system is not known, neither is which trash
  // is the right one.
  if (!deviceOfNearest(home, homeDev)) return errno ? errno : EACCES;
  if (homeDev == dev) {
    place = {home, {}};
    return trashFolders(home);
  }
  std::string top = topDirectory(entryDir, dev);
  std::string uid = std::to_string(geteuid());
  // An administrator's shared .Trash counts only when it is a real
  // directory with the sticky bit, so no user can take another's files.
  std::string shared = hostChild(top, ".Trash");
  struct stat st {};
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
    place = {hostChild(shared, uid), top};
    if (trashFolders(place.dir) == 0) return 0;
  }
  place = {hostChild(top, ".Trash-" + uid), top};
  return trashFolders(place.dir);
}

bool writeAll(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += std::size_t(n);
  }
  return true;
}

std::string deletionDate(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// Claims a name in the trash: its .trashinfo made new, no entry of that
// name in files/. The first free of name, name.2, name.3 ...
int claimName(const TrashPlace& place, const std::string& name, std::string& taken, int& fd) {
  for (int n = 1; n < 100000; ++n) {
    taken = n == 1 ? name : name + "." + std::to_string(n);
    std::string info = place.dir + "/info/" + taken + ".trashinfo";
    fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    struct stat st {};
    if (lstat((place.dir + "/files/" + taken).c_str(), &st) != 0 && errno == ENOENT) return 0;
    ::close(fd);
    unlink(info.c_str());
  }
  return EEXIST;
}

}  // namespace

std::string trashDataHome(std::string_view xdgDataHome, std::string_view home) {
  if (!xdgDataHome.empty() && xdgDataHome[0] == '/') return std::string(xdgDataHome);
  if (!home.empty() && home[0] == '/') return hostChild(home, ".local/share");
  return {};
}

std::string percentEncoded(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

int moveToTrash(const std::string& hostEntry, const std::string& dataHome, std::time_t now) {
  struct stat st {};
  if (lstat(hostEntry.c_str(), &st) != 0) return errno;
  char real[PATH_MAX];
  if (!realpath(parentOf(hostEntry).c_str(), real)) return errno;
  std::string entryDir = real, name = nameOf(hostEntry);
  if (name.empty() || name == "." || name == "..") return EINVAL;
  std::string original = hostChild(entryDir, name);
  TrashPlace place;
  if (int e = placeFor(entryDir, st.st_dev, dataHome, place); e != 0) return e;
  // A trash inside the entry would be moved into itself.
  if ((place.dir + "/").rfind(original + "/", 0) == 0) return EINVAL;
  std::string taken;
  int fd = -1;
  if (int e = claimName(place, name, taken, fd); e != 0) return e;
  std::string info = place.dir + "/info/" + taken + ".trashinfo";
  std::string shown = original;
  if (!place.topdir.empty())
    shown = place.topdir == "/" ? original.substr(1) : original.substr(place.topdir.size() + 1);
  std::string text =
      "[Trash Info]\nPath=" + percentEncoded(shown) + "\nDeletionDate=" + deletionDate(now) + "\n";
  bool written = writeAll(fd, text);
  int writeError = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    writeError = errno;
  }
  if (!written) {
    unlink(info.c_str());
    return writeError ? writeError : EIO;
  }
  std::string target = place.dir + "/files/" + taken;
  if (renameat2(AT_FDCWD, original.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    int e = errno;
    unlink(info.c_str());
    return e;
  }
  return 0;
}

}  // namespace kd::dos_detail
