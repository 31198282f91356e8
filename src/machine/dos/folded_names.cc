/*
 * Finds which directory entry a file system that folds case answered with for a name.
 * entryTakenFor asks the host for the name's inode and lists the directory; foldedName then picks
 * the entry from that list.
 */
#include "machine/dos/folded_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "machine/dos/host_paths.h"

namespace kd::dos_detail {

std::optional<std::string> foldedName(const std::vector<NamedEntry>& entries, std::string_view name,
                                      ino_t inode) {
  const NamedEntry* sameInode = nullptr;
  const NamedEntry* sameLetters = nullptr;
  for (const NamedEntry& e : entries) {
    // An exact match ends the search even when a candidate was noted earlier.
    if (e.name == name) return std::nullopt;
    if (!sameInode && e.inode == inode) sameInode = &e;
    // Equal sizes are required because strncasecmp stops at name's length: "readme" would
    // otherwise match "README.TXT".
    if (!sameLetters && e.name.size() == name.size() &&
        strncasecmp(e.name.c_str(), std::string(name).c_str(), name.size()) == 0)
      sameLetters = &e;
  }
  if (const NamedEntry* e = sameInode ? sameInode : sameLetters) return e->name;
  return std::nullopt;
}

std::optional<std::string> entryTakenFor(const std::string& dir, std::string_view name) {
  struct stat st {};
  // lstat, so that a link gives its own inode and not its target's.
  if (lstat(hostChild(dir, std::string(name)).c_str(), &st) != 0) return std::nullopt;
  DIR* d = opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<NamedEntry> entries;
  while (dirent* e = readdir(d)) entries.push_back({e->d_name, e->d_ino});
  closedir(d);
  return foldedName(entries, name, st.st_ino);
}

}  // namespace kd::dos_detail
