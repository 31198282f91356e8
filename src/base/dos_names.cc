/*
 * Matches a file name against a DOS wildcard pattern by turning both into a base and an extension
 * field and comparing them position by position. The pattern's stars become question marks, while
 * the name loses its directory and drive and is padded with blanks.
 */
#include "base/dos_names.h"

#include <algorithm>

#include "base/double_byte.h"

namespace kd {

namespace {

// A pattern field: "*" and everything after it become "?" up to width.
std::string PatternField(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    if (c == '*') {
      out.resize(std::max(out.size(), width), '?');
      break;
    }
    out.push_back(c);
  }
  return out.substr(0, width);
}

// The name part as 8 + 4 blank-padded characters, the extension field
// always starting with a dot.
std::string PaddedName(std::string_view fullName, bool doubleByte) {
  std::string_view file = fullName.substr(AfterLastBackslash(fullName, doubleByte));
  if (std::size_t colon = file.find(':'); colon != std::string_view::npos) file = file.substr(colon + 1);
  std::size_t dot = file.find('.');
  std::string base(file.substr(0, std::min(dot, file.size())).substr(0, 8));
  std::string ext(dot == std::string_view::npos ? "" : file.substr(dot).substr(0, 4));
  base.resize(8, ' ');
  ext.resize(4, ' ');
  ext[0] = '.';
  return base + ext;
}

}  // namespace

SplitNameResult SplitName(std::string_view name) {
  // The first dot splits: A.TAR.GZ gives A and .TAR, the dot being one of the extension's four
  // characters.
  std::size_t dot = name.find('.');
  SplitNameResult r;
  r.base = std::string(name.substr(0, std::min(dot, name.size())).substr(0, 8));
  if (dot != std::string_view::npos) r.extension = std::string(name.substr(dot).substr(0, 4));
  return r;
}

bool NameMatchesPattern(std::string_view name, std::string_view pattern, bool doubleByte) {
  SplitNameResult parts = SplitName(pattern);
  std::string p = PatternField(parts.base, 8) + PatternField(parts.extension, 4);
  std::string n = PaddedName(name, doubleByte);
  for (std::size_t j = 0; j < p.size() && j < n.size(); ++j)
    if (p[j] != '?' && p[j] != n[j]) return false;
  return true;
}

}  // namespace kd
