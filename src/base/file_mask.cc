#include "base/file_mask.h"

#include <algorithm>
#include <string>

#include "base/double_byte.h"

namespace kd {

namespace {

// The wildcard test of command masks: name and extension compared as
// blank-padded fields of 8 and 4, "*" filling the rest of its field with
// "?", the pattern compared only as far as it goes.
std::string PatternField(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    if (c == '*') {
      out.resize(width, '?');
      break;
    }
    out.push_back(c);
  }
  return out.substr(0, width);
}

std::string PaddedName(std::string_view fullName, bool doubleByte) {
  std::string_view file = fullName.substr(AfterLastBackslash(fullName, doubleByte));
  if (std::size_t colon = file.find(':'); colon != std::string_view::npos) file = file.substr(colon + 1);
  std::size_t dot = file.find('.');
  std::string base(file.substr(0, std::min<std::size_t>(dot, file.size())).substr(0, 8));
  std::string ext(dot == std::string_view::npos ? "" : file.substr(dot).substr(0, 4));
  base.resize(8, ' ');
  ext.resize(4, ' ');
  ext[0] = '.';
  return base + ext;
}

}  // namespace

bool MatchesFileMask(std::string_view cursorFile, std::string_view mask, bool doubleByte) {
  std::string pattern = "*" + std::string(mask);
  std::size_t dot = pattern.find('.');
  std::string base = PatternField(pattern.substr(0, std::min(dot, pattern.size())), 8);
  std::string ext = dot == std::string::npos ? "" : PatternField(pattern.substr(dot), 4);
  std::string p = base + ext;  // not padded: only its own length counts
  std::string n = PaddedName(cursorFile, doubleByte);
  for (std::size_t j = 0; j < p.size() && j < n.size(); ++j)
    if (p[j] != '?' && p[j] != n[j]) return false;
  return true;
}

}  // namespace kd
