// Shift-JIS: the first byte of a double-byte character, whose second byte
// is never a character of its own (it may well be a backslash), and the
// place after the last backslash that is a character of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kd {

inline bool IsLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

inline std::size_t AfterLastBackslash(std::string_view path, bool doubleByte) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (doubleByte && IsLeadByte(std::uint8_t(path[i]))) ++i;
    else if (path[i] == '\\') cut = i + 1;
  }
  return cut;
}

}  // namespace kd
