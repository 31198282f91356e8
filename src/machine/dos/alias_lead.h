// The characters an alias keeps of its host name on the double-byte
// (code page 932) machine: Shift-JIS characters stay whole, so Japanese
// long names list by their first characters and can be told apart.
#pragma once
#include <cstddef>
#include <string_view>

#include "machine/dos/code_page.h"

namespace kd::dos_detail {

// Writes into out the code-page form of the leading characters of part (a
// name's base or extension: host UTF-8, or when dosText the code page's
// own text) that a DOS name may hold: cleaned
// ASCII, half-width katakana and double-byte characters; others are
// skipped. Characters are taken while fewer than `want` bytes are written;
// a double-byte one only when it fits in `room` bytes whole. Returns the
// bytes written.
std::size_t putDoubleByteLead(std::string_view part, bool dosText, std::size_t want, std::size_t room,
                              const CodePage& cp, char* out);

}  // namespace kd::dos_detail
