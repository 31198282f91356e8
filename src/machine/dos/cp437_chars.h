// The characters 80h-FFh of code page 437 as Unicode code points: the
// conversion of host names and the terminal's video font read one table.
#pragma once
#include <cstdint>

namespace kd {

extern const char16_t kCp437High[128];

// The byte (80h-FFh) whose character is the code point; 0 when there is none.
std::uint8_t cp437HighByte(char32_t codePoint);

}  // namespace kd
