// DOS wildcard matching: name and extension as blank-padded 8- and
// 3-character fields; "*" fills the rest of its field with "?", and "?"
// matches the padding too.
#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

namespace {

// Fills one field from text, stopping at "*" (the rest becomes "?").
void putField(std::string_view text, std::size_t width, const CodePage& cp, std::string& out) {
  std::size_t start = out.size();
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = cp.charLength(text, i);
    if (text[i] == '*') {
      out.resize(start + width, '?');
      return;
    }
    if (out.size() - start + n > width) break;
    out.append(text.substr(i, n));
    i += n;
  }
  out.resize(start + width, ' ');
}

}  // namespace

std::string toFields(std::string_view name, const CodePage& cp) {
  std::string out;
  if (name == "." || name == "..") {
    out.assign(name);
    out.resize(11, ' ');
    return out;
  }
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); i += cp.charLength(name, i))
    if (name[i] == '.') {
      dot = i;
      break;
    }
  putField(name.substr(0, dot), 8, cp, out);
  putField(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1), 3, cp, out);
  return out;
}

bool matchFields(std::string_view pattern, std::string_view fields, const CodePage&) {
  if (pattern.size() != 11 || fields.size() != 11) return false;
  for (std::size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != fields[i]) return false;
  return true;
}

}  // namespace kd::dos_detail
