// The file mask of an external command row.
#pragma once
#include <string_view>

namespace kd {

// The test of an external row's file mask: the entry's full file name
// against "*" + mask (an empty mask takes every entry). With double-byte
// text a second byte of 5Ch does not end the directory.
bool MatchesFileMask(std::string_view cursorFile, std::string_view mask, bool doubleByte);

}  // namespace kd
