// Ordering a window's listing by the user's sort order: a string of key
// letters, the first the most significant (Y H R V D: that attribute first;
// F f: whole name; N n: name part; E e: extension; S s: size; T t: time;
// capitals descending, small letters ascending; anything else adds no
// order). In place, swapping whole records; not stable.
#pragma once
#include <string_view>

#include "model/listings.h"
#include "model/settings.h"
#include "model/window.h"

namespace kd {

struct FileEntry;

// Sorts entries lo to hi (1 <= lo < hi <= Count) of window w by the
// SortOrder option (by the host names in the long-name view). The listing
// must be mapped.
void SortListing(const Listings& l, const Settings& settings, Window w, int lo, int hi);

// The same on a plain array of records, [first, last).
void SortEntries(FileEntry* first, FileEntry* last, std::string_view order);

// Whether a comes before b under one key letter (the sort's comparison).
bool ComesBefore(char key, const FileEntry& a, const FileEntry& b);
bool EqualUnder(char key, const FileEntry& a, const FileEntry& b);

}  // namespace kd
