#include "machine/term/cp437.h"

#include "machine/dos/cp437_chars.h"

namespace kd {
namespace {

// 00h is drawn blank, as the video font does.
// clang-format off
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
// clang-format on

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return kLow[byte];
  if (byte == 0x7F) return 0x2302;  // the house glyph
  if (byte < 0x80) return byte;
  return kCp437High[byte - 0x80];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  if (std::uint8_t b = cp437HighByte(codePoint)) return b;
  return std::nullopt;
}

}  // namespace kd
