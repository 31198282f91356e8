// Code page 437 as the PC's video font draws it: every byte is a glyph,
// the control codes 00h-1Fh and 7Fh included.
#pragma once
#include <cstdint>
#include <optional>

namespace kd {

char32_t cp437ToUnicode(std::uint8_t byte);
// The byte whose glyph is the code point, for typed characters.
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

}  // namespace kd
