// Path forms the whole filer shares: the full form of a path (drive letter,
// colon, absolute directory, upper case, "." and ".." resolved against the
// DOS current directory of the drive) and the split of a path into
// directory, name and extension. The Japanese build walks Shift-JIS text a
// character at a time, so a second byte of 5Ch is never taken for "\".
#pragma once
#include <string>
#include <string_view>

#include "base/pstr.h"
#include "machine/dos/dos.h"

namespace kd {

struct Filer;

// Position n (0-based) starts a character of Shift-JIS text: an even
// number of lead bytes (81h to 9Fh, E0h to FCh) stands right before it.
bool IsCharBoundary(std::string_view text, std::size_t n);

// The directory above dir (which ends in "\"), with its trailing "\";
// "\" stays "\".
std::string ParentDirectory(std::string_view dir, bool doubleByte);

// The drive's current directory with its leading "\" and without the drive
// (drive 0 = A); an error gives an empty text.
std::string DriveCurrentDir(const Dos& dos, std::uint8_t drive);

// The full form of path. "C:" and "C:." give C's current directory without
// a trailing "\", "C:.\" with one; "C:\A\." gives "C:\A" but "C:\." keeps
// "C:\". The result is not cut: a caller that stores it in a field must
// not let a cut name another directory (see FitsPath).
std::string ExpandPath(const Dos& dos, std::string_view path, bool doubleByte);
// The form of the build: double-byte in the Japanese build.
std::string ExpandPath(const Dos& dos, std::string_view path);
std::string ExpandPath(Filer& f, std::string_view path);

// A window path (string[67]) can hold it.
inline bool FitsPath(std::string_view full) { return full.size() <= 67; }

struct PathParts {
  PStr<67> directory;  // up to and including the last "\" (or the drive colon)
  PStr<8> name;
  PStr<4> extension;   // with its dot; empty when there is none
};
PathParts SplitPath(std::string_view path, bool doubleByte);
PathParts SplitPath(std::string_view path);  // the form of the build

}  // namespace kd
