// Shift-JIS (code page 932) as a DOS/V screen shows it: a lead byte and a
// trail byte in two cells are one double-width character, half-width
// katakana are single cells, and 01h-06h are the DOS/V line-drawing set.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace kd {

constexpr char32_t kReplacementChar = 0xFFFD;

inline bool isSjisLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool isSjisTrail(std::uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// A byte shown alone in one cell (a lead byte without its pair is U+FFFD).
char32_t sjisSingleToUnicode(std::uint8_t byte);
// A lead/trail pair; nothing when code page 932 has no character there.
std::optional<char32_t> sjisPairToUnicode(std::uint8_t lead, std::uint8_t trail);
// The code page 932 bytes of a typed character; empty when it has none.
std::string unicodeToSjis(char32_t codePoint);

}  // namespace kd
