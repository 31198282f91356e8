// Shift-JIS: the first byte of a double-byte character, whose second byte
// is never a character of its own (it may well be a backslash or a
// letter). Text is walked a character at a time so a second byte is never
// taken for one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kd {

inline bool IsLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Length of the character at text[i]: two for a lead byte with a byte
// after it, else one (a lone lead byte at the end counts as one, so nothing
// past the text is read).
inline std::size_t CharLength(std::string_view text, std::size_t i, bool doubleByte) {
  bool pair = doubleByte && IsLeadByte(std::uint8_t(text[i])) && i + 1 < text.size();
  return pair ? 2 : 1;
}

// Position n (0-based) starts a character of Shift-JIS text: an even
// number of lead bytes stands right before it.
inline bool IsCharBoundary(std::string_view text, std::size_t n) {
  std::size_t leads = 0;
  while (n > leads && IsLeadByte(std::uint8_t(text[n - leads - 1]))) ++leads;
  return leads % 2 == 0;
}

// The text ends in a backslash of its own, not in a double-byte character
// whose second byte is 5Ch.
inline bool EndsInBackslash(std::string_view text, bool doubleByte) {
  if (text.empty() || text.back() != '\\') return false;
  return !doubleByte || IsCharBoundary(text, text.size() - 1);
}

// The place after the last backslash that is a character of its own.
inline std::size_t AfterLastBackslash(std::string_view path, bool doubleByte) {
  if (!doubleByte) {
    std::size_t at = path.rfind('\\');
    return at == std::string_view::npos ? 0 : at + 1;
  }
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); i += CharLength(path, i, doubleByte))
    if (path[i] == '\\') cut = i + 1;
  return cut;
}

}  // namespace kd
