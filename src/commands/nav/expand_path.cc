#include "commands/nav/expand_path.h"

#include "core/filer.h"
#include "messages/common/double_byte.h"
#include "messages/common/messages.h"

namespace kd {

namespace {

char UpperByte(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Length of the character at text[i]: two for a lead byte with a byte
// after it, else one (a lone lead byte at the end counts as one).
std::size_t CharLength(std::string_view text, std::size_t i, bool doubleByte) {
  bool pair = doubleByte && IsLeadByte(std::uint8_t(text[i])) && i + 1 < text.size();
  return pair ? 2 : 1;
}

// Positions of the characters c of text that are whole characters.
template <typename Visit>
void ForEachChar(std::string_view text, bool doubleByte, char c, Visit visit) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, doubleByte))
    if (text[i] == c) visit(i);
}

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
std::pair<std::uint8_t, std::string_view> SplitDrive(const Dos& dos, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    std::string_view rest = path.substr(2);
    return {std::uint8_t(UpperByte(path[0]) - 'A'), rest.empty() ? std::string_view(".") : rest};
  }
  return {dos.currentDrive(), path};
}

// A text cut to a byte count without splitting a double-byte character.
std::string_view CutAtCharacter(std::string_view text, std::size_t n, bool doubleByte) {
  if (text.size() <= n) return text;
  if (doubleByte && !IsCharBoundary(text, n)) --n;
  return text.substr(0, n);
}

}  // namespace

bool IsCharBoundary(std::string_view text, std::size_t n) {
  std::size_t leads = 0;
  while (n > leads && IsLeadByte(std::uint8_t(text[n - leads - 1]))) ++leads;
  return leads % 2 == 0;
}

std::string ParentDirectory(std::string_view dir, bool doubleByte) {
  std::size_t last = std::string_view::npos, before = std::string_view::npos;
  ForEachChar(dir, doubleByte, '\\', [&](std::size_t i) {
    before = last;
    last = i;
  });
  if (before == std::string_view::npos || before == 0) return std::string(dir.substr(0, 1));
  return std::string(dir.substr(0, before + 1));
}

std::string DriveCurrentDir(const Dos& dos, std::uint8_t drive) {
  DosText dir;
  if (!ok(dos.currentDirectory(std::uint8_t(drive + 1), dir))) return {};
  return "\\" + dir;
}

std::string ExpandPath(const Dos& dos, std::string_view path, bool doubleByte) {
  auto [drive, rest] = SplitDrive(dos, path);
  std::string dir = (!rest.empty() && rest[0] == '\\') ? "\\" : DriveCurrentDir(dos, drive);
  if (dir.empty() || dir.back() != '\\') dir.push_back('\\');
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
  ApplyComponent(dir, component, doubleByte);
  bool endsInSeparator = !rest.empty() && rest.back() == '\\' &&
                         IsCharBoundary(rest, rest.size() - 1);
  if (!endsInSeparator && dir.size() > 1) dir.pop_back();
  return std::string(1, char('A' + drive)) + ":" + dir;
}

std::string ExpandPath(const Dos& dos, std::string_view path) {
  return ExpandPath(dos, path, japaneseBuild());
}

std::string ExpandPath(Filer& f, std::string_view path) { return ExpandPath(f.machine.dos, path); }

PathParts SplitPath(std::string_view path, bool doubleByte) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLength(path, i, doubleByte))
    if (path[i] == '\\' || path[i] == ':') cut = i + 1;
  std::string_view rest = path.substr(cut);
  std::size_t dot = std::string_view::npos;
  ForEachChar(rest, doubleByte, '.', [&](std::size_t i) {
    if (i > 0) dot = i;
  });
  PathParts parts;
  parts.directory = CutAtCharacter(path.substr(0, cut), 67, doubleByte);
  parts.name = CutAtCharacter(rest.substr(0, dot), 8, doubleByte);
  if (dot != std::string_view::npos) parts.extension = CutAtCharacter(rest.substr(dot), 4, doubleByte);
  return parts;
}

PathParts SplitPath(std::string_view path) { return SplitPath(path, japaneseBuild()); }

}  // namespace kd
