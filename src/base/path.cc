/*
 * Builds and takes apart DOS paths as plain text; only the current directory comes from outside,
 * through a callback. ExpandPath splits off the drive, picks a starting directory and applies the
 * components one by one, going up through ParentDirectory. SplitPath finds the last separator and
 * the last dot, then cuts each part to its field. The walks step by whole characters, so a second
 * byte of 5Ch does not count as a separator.
 */
#include "base/path.h"

#include "base/double_byte.h"
#include "base/text.h"

namespace kd {

namespace {

// Positions of the characters c of text that are whole characters.
template <typename Visit>
void ForEachChar(std::string_view text, bool doubleByte, char c, Visit visit) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, doubleByte))
    if (text[i] == c) visit(i);
}

// dir must end in "\" on entry and ends in one again on return, so components can simply be
// appended. An empty component, as between two backslashes, changes nothing.
void ApplyComponent(std::string& dir, std::string_view component, bool doubleByte) {
  if (component.empty() || component == ".") return;
  if (component == "..") {
    dir = ParentDirectory(dir, doubleByte);
    return;
  }
  dir.append(component);
  dir.push_back('\\');
}

// Drive and the rest of the path: "C:" alone stands for "C:.".
std::pair<std::uint8_t, std::string_view> SplitDrive(std::uint8_t currentDrive, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    std::string_view rest = path.substr(2);
    return {std::uint8_t(UpperByte(path[0]) - 'A'), rest.empty() ? std::string_view(".") : rest};
  }
  return {currentDrive, path};
}

}  // namespace

std::string_view CutAtCharacter(std::string_view text, std::size_t n, bool doubleByte) {
  if (text.size() <= n) return text;
  // One step back is enough, since a character has at most two bytes: 95h 5Ch cut at 1 becomes
  // empty. Position 0 is always a boundary, so n cannot wrap below zero.
  if (doubleByte && !IsCharBoundary(text, n)) --n;
  return text.substr(0, n);
}

std::string ParentDirectory(std::string_view dir, bool doubleByte) {
  // The last backslash closes dir itself, so the one before it closes the parent: "\A\B\" has them
  // at 4 and 2 and gives "\A\".
  std::size_t last = std::string_view::npos, before = std::string_view::npos;
  ForEachChar(dir, doubleByte, '\\', [&](std::size_t i) {
    before = last;
    last = i;
  });
  if (before == std::string_view::npos || before == 0) return std::string(dir.substr(0, 1));
  return std::string(dir.substr(0, before + 1));
}

std::string ExpandPath(std::string_view path, bool doubleByte, std::uint8_t currentDrive,
                       const CurrentDirOf& currentDir) {
  if (IsDeepForm(path))  // a walk's deep path stays one
    return std::string(kDeepPathPrefix) +
           ExpandPath(WithoutDeepPrefix(path), doubleByte, currentDrive, currentDir);
  auto [drive, rest] = SplitDrive(currentDrive, path);
  // With "\A" as C's current directory, "C:..\b" starts from "\A\", goes up to "\", then gains
  // "B\" and ends as "C:\B".
  std::string dir = (!rest.empty() && rest[0] == '\\') ? "\\" : currentDir(drive);
  if (!EndsInBackslash(dir, doubleByte)) dir.push_back('\\');
  // Every component, "." and ".." at the start included, is applied in
  // one walk; a name that merely begins with a dot stays a name.
  std::string component;
  for (std::size_t i = 0; i < rest.size();) {
    std::size_t n = CharLength(rest, i, doubleByte);
    if (n == 1 && rest[i] == '\\') {
      ApplyComponent(dir, component, doubleByte);
      component.clear();
    } else if (n == 1) {
      component.push_back(UpperByte(rest[i]));
    } else {
      component.append(rest.substr(i, 2));
    }
    i += n;
  }
  // The last component has no backslash after it to trigger the call in the loop; after a trailing
  // backslash it is empty and adds nothing.
  ApplyComponent(dir, component, doubleByte);
  bool endsInSeparator = !rest.empty() && rest.back() == '\\' && IsCharBoundary(rest, rest.size() - 1);
  // The size test keeps the root's only backslash.
  if (!endsInSeparator && dir.size() > 1) dir.pop_back();
  return std::string(1, char('A' + drive)) + ":" + dir;
}

PathParts SplitPath(std::string_view path, bool doubleByte) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLength(path, i, doubleByte))
    if (path[i] == '\\' || path[i] == ':') cut = i + 1;
  std::string_view rest = path.substr(cut);
  std::size_t dot = std::string_view::npos;
  ForEachChar(rest, doubleByte, '.', [&](std::size_t i) {
    // The last dot wins, so A.B.TXT splits into A.B and .TXT; a dot in first place starts no
    // extension.
    if (i > 0) dot = i;
  });
  PathParts parts;
  parts.directory = CutAtCharacter(path.substr(0, cut), kMaxDosPath, doubleByte);
  parts.name = CutAtCharacter(rest.substr(0, dot), 8, doubleByte);
  if (dot != std::string_view::npos) parts.extension = CutAtCharacter(rest.substr(dot), 4, doubleByte);
  return parts;
}

std::string DeepForm(std::string_view path) {
  constexpr std::size_t kRoom = 12;  // a name, or "*.*", after the directory
  // A path of 55 characters plus the room makes 67 and stays as it is; one of 56 gets the prefix.
  if (IsDeepForm(path) || path.size() + kRoom <= kMaxDosPath) return std::string(path);
  return std::string(kDeepPathPrefix) + std::string(path);
}

}  // namespace kd
