/*
 * Byte-level text helpers: ASCII upper-casing that steps over double-byte pairs, a comparison that
 * ignores ASCII case, and UTF-8 encoding. They keep no state.
 */
#include "base/text.h"

#include <algorithm>

#include "base/double_byte.h"

namespace kd {

void UpperCaseInPlace(std::string& text, bool doubleByte) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, doubleByte)) text[i] = UpperByte(text[i]);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a == b) return true;  // the usual answer, found by one compare of the bytes
  // The sizes are compared first because std::equal takes its length from a alone and would read
  // past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return UpperByte(x) == UpperByte(y); });
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // 20ACh, for example, gives E2h 82h ACh: the top 4 bits, then two groups of 6.
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace kd
