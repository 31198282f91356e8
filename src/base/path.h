// Path forms the whole filer shares: the full form of a path (drive letter,
// colon, absolute directory, upper case, "." and ".." resolved against the
// drive's current directory) and the split of a path into directory, name
// and extension. With double-byte text a second byte of 5Ch is never taken
// for "\".
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/pstr.h"

namespace kd {

// The directory above dir (which ends in "\"), with its trailing "\";
// "\" stays "\".
std::string ParentDirectory(std::string_view dir, bool doubleByte);

// The current directory of a drive (0 = A) with its leading "\" and without
// the drive letter; empty when the drive has none.
using CurrentDirOf = std::function<std::string(std::uint8_t drive)>;

// The full form of path. "C:" and "C:." give C's current directory without
// a trailing "\", "C:.\" with one; "C:\A\." gives "C:\A" but "C:\." keeps
// "C:\". The result is not cut: a caller that stores it in a field must
// not let a cut name another directory (see FitsPath).
std::string ExpandPath(std::string_view path, bool doubleByte, std::uint8_t currentDrive,
                       const CurrentDirOf& currentDir);

// The longest DOS path a window holds.
constexpr std::size_t kMaxDosPath = 67;
inline bool FitsPath(std::string_view full) { return full.size() <= kMaxDosPath; }

// Paths deeper than a DOS path reaches. A tree walk names what lies below
// the DOS limit with this prefix before the drive ("\\?\C:\..."); the
// machine then takes the path whole, at any length, and the user never
// sees the prefix (DisplayForm leaves it out).
inline constexpr std::string_view kDeepPathPrefix = "\\\\?\\";
inline bool IsDeepForm(std::string_view path) { return path.starts_with(kDeepPathPrefix); }
inline std::string_view WithoutDeepPrefix(std::string_view path) {
  return IsDeepForm(path) ? path.substr(kDeepPathPrefix.size()) : path;
}
// The path as a walk hands it on: with the prefix once it may pass the
// limit (a few characters early, so that a name or "*.*" put after it fits).
std::string DeepForm(std::string_view path);

// A text cut to a byte count without splitting a double-byte character.
std::string_view CutAtCharacter(std::string_view text, std::size_t n, bool doubleByte);

struct PathParts {
  PStr<67> directory;  // up to and including the last "\" (or the drive colon)
  PStr<8> name;
  PStr<4> extension;  // with its dot; empty when there is none
};
PathParts SplitPath(std::string_view path, bool doubleByte);

}  // namespace kd
