// Upper case as DOS does it: the ASCII letters only. With double-byte text
// the second byte of a pair is left alone, since it may look like a letter.
#pragma once
#include <string>
#include <string_view>

#include "base/pstr.h"

namespace kd {

constexpr char UpperByte(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
constexpr std::uint8_t UpperByte(std::uint8_t c) { return std::uint8_t(UpperByte(char(c))); }

void UpperCaseInPlace(std::string& text, bool doubleByte);
template <std::size_t N>
void UpperCaseInPlace(PStr<N>& text, bool doubleByte) {
  std::string s = text.str();
  UpperCaseInPlace(s, doubleByte);
  text = s;
}

// Every byte below 0x80: the same text in every code page.
inline bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Equal but for the case of ASCII letters, as DOS compares names.
bool SameText(std::string_view a, std::string_view b);

// The UTF-8 bytes of one code point (below 110000h) after out.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace kd
