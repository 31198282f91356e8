// The freedesktop.org trash: an entry moved into the trash of its own file
// system with a .trashinfo beside it, so that the desktop's trash, gio and
// trash-cli list it and put it back. The home trash ($XDG_DATA_HOME/Trash)
// takes what lies on the home's file system; another mounted file system
// has its own at its top directory ($topdir/.Trash/$uid when an
// administrator made a sticky .Trash, else $topdir/.Trash-$uid, made 0700).
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace kd::dos_detail {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share,
// else empty (then no home trash is known, and nothing is trashed).
std::string trashDataHome(std::string_view xdgDataHome, std::string_view home);

// Moves the host entry (a file, a link or a whole directory, never what a
// link points to) into its trash. 0, or the errno of the step that failed;
// then the entry is where it was and no .trashinfo is left behind. A file
// system where no trash can be made (read-only, no permission) fails: the
// entry is never removed in any other way.
int moveToTrash(const std::string& hostEntry, const std::string& dataHome, std::time_t now);

// A path as a .trashinfo holds it: every byte but the unreserved ones and
// "/" as %XX.
std::string percentEncoded(std::string_view path);

}  // namespace kd::dos_detail
