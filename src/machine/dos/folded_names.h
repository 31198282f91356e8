// Names a file system takes for other names: one that folds case (vfat, a
// Samba share) finds "README" when asked for "readme", so a new entry of
// that name cannot be made beside it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kd::dos_detail {

struct NamedEntry {
  std::string name;
  ino_t inode = 0;
};

// Of a directory's entries, the one the file system gave for `name`
// (inode: what it gave): the entry of that inode under another name, or
// failing a match of inodes one that differs from name in ASCII case
// alone. None when name itself is among them: then it is no other name.
std::optional<std::string> foldedName(const std::vector<NamedEntry>& entries, std::string_view name,
                                      ino_t inode);

// The entry of host directory dir that the file system takes `name` for,
// when it is not name itself; none where the file system finds nothing.
std::optional<std::string> entryTakenFor(const std::string& dir, std::string_view name);

}  // namespace kd::dos_detail
