// The file mask of an external command row.
#pragma once
#include <string_view>

namespace kd {

// The test of an external row's file mask: the entry's full file name
// against "*" + mask (an empty mask takes every entry).
bool MatchesFileMask(std::string_view cursorFile, std::string_view mask);

}  // namespace kd
