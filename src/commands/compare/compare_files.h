// COMPARE FILES: marks the entries of the current window by comparing each
// with its namesake in the other window, under the compare options (the
// option string CompareOptions: f a e u n o l s).
#pragma once
#include <string_view>

namespace kd {

struct Filer;
struct FileEntry;

// Whether an entry is marked under the options; namesake is null when the
// other window has no entry of that name.
bool SelectedByCompare(std::string_view options, const FileEntry& entry, const FileEntry* namesake);

void CompareFiles(Filer& f);  // COMPARE FILES

}  // namespace kd
