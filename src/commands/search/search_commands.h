// Finding a file of the current window from the keyboard, in the message
// area: INCREMENTAL SRCH. narrows the window to a wildcard pattern typed a
// character at a time; SKIP SEARCH jumps to the next entry whose name
// begins with the typed letter.
#pragma once
#include <string>
#include <string_view>

namespace kd {

struct Filer;

// The pattern's name part (up to its first ".") cut to 8 characters and
// its extension (the "." and at most 3 more) joined again.
std::string NormalizedPattern(std::string_view pattern);

void IncrementalSearch(Filer& f);  // INCREMENTAL SRCH.
void SkipSearch(Filer& f);         // SKIP SEARCH

}  // namespace kd
