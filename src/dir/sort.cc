#include "dir/sort.h"

#include "core/filer.h"
#include "dir/storage.h"

namespace kd {

bool ComesBefore(char, const FileEntry&, const FileEntry&) { return false; }
bool EqualUnder(char, const FileEntry&, const FileEntry&) { return true; }
void SortEntries(FileEntry*, FileEntry*, std::string_view) {}

void SortListing(Filer& f, int w, int lo, int hi) {
  if (lo >= hi) return;
  SortEntries(&Entry(f, w, lo), &Entry(f, w, hi) + 1, f.settings.option(opt::SortOrder));
}

}  // namespace kd
