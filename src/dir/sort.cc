#include "dir/sort.h"

#include <algorithm>
#include <utility>

#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

// The name before the first dot (at most 8) and the dot with what follows
// it (at most 4), split afresh at every comparison.
std::string_view NamePart(const FileEntry& e) {
  std::string_view n = e.name.view();
  return n.substr(0, std::min<std::size_t>(n.find('.'), 8));
}

std::string_view ExtensionPart(const FileEntry& e) {
  std::string_view n = e.name.view();
  std::size_t dot = n.find('.');
  return dot == std::string_view::npos ? std::string_view() : n.substr(dot, 4);
}

std::uint8_t AttributeOf(char key) {
  switch (key | 0x20) {
    case 'y': return attr::System;
    case 'h': return attr::Hidden;
    case 'r': return attr::ReadOnly;
    case 'v': return attr::Volume;
    case 'd': return attr::Directory;
    default: return 0;
  }
}

// Three-way comparison under the key's item, ascending; 0 when the key is
// not a key letter. char_traits compares bytes as unsigned.
int Compare(char key, const FileEntry& a, const FileEntry& b) {
  auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (key | 0x20) {
    case 'f': return a.name.view().compare(b.name.view());
    case 'n': return NamePart(a).compare(NamePart(b));
    case 'e': return ExtensionPart(a).compare(ExtensionPart(b));
    case 's': return three(a.size, b.size);
    case 't': return three(a.time, b.time);
    default: return 0;
  }
}

bool Descending(char key) { return key >= 'A' && key <= 'Z'; }

struct Sorter {
  FileEntry* e;  // e[1] is the first entry, as in the listing
  std::string_view order;

  // One key level over lo..hi: the smaller side recurses, the larger loops.
  void sort(int lo, int hi, int level) {
    while (lo < hi) {
      char key = order[std::size_t(level - 1)];
      FileEntry first = e[lo];
      int i = lo + 1;
      while (i <= hi && EqualUnder(key, e[i], first)) ++i;
      if (i > hi) {
        if (std::size_t(level) >= order.size()) return;
        ++level;
        continue;
      }
      // The later of two different values, so neither side is empty.
      FileEntry pivot = ComesBefore(key, e[i], first) ? first : e[i];
      auto [j, k] = partition(lo, hi, key, pivot);
      if (j - lo < hi - k) {
        if (lo < j) sort(lo, j, level);
        lo = k;
      } else {
        if (k < hi) sort(k, hi, level);
        hi = j;
      }
    }
  }

  // The whole name, the usual last key, is compared without asking the
  // key at each step.
  std::pair<int, int> partition(int lo, int hi, char key, const FileEntry& pivot) {
    switch (key) {
      case 'f':
        return partition(lo, hi, pivot, [](auto& a, auto& b) { return a.name.view() < b.name.view(); });
      case 'F':
        return partition(lo, hi, pivot, [](auto& a, auto& b) { return b.name.view() < a.name.view(); });
      default: return partition(lo, hi, pivot, [key](auto& a, auto& b) { return ComesBefore(key, a, b); });
    }
  }

  template <class Before>
  std::pair<int, int> partition(int lo, int hi, const FileEntry& pivot, Before before) {
    int i = lo, j = hi;
    do {
      while (before(e[i], pivot)) ++i;
      while (!before(e[j], pivot)) --j;
      if (i <= j) std::swap(e[i++], e[j--]);
    } while (i <= j);
    return {j, i};
  }
};

}  // namespace

bool ComesBefore(char key, const FileEntry& a, const FileEntry& b) {
  if (std::uint8_t bit = AttributeOf(key)) return (a.attr & bit) && !(b.attr & bit);
  int c = Compare(key, a, b);
  return Descending(key) ? c > 0 : c < 0;
}

bool EqualUnder(char key, const FileEntry& a, const FileEntry& b) {
  if (std::uint8_t bit = AttributeOf(key)) return (a.attr & bit) == (b.attr & bit);
  return Compare(key, a, b) == 0;
}

void SortEntries(FileEntry* first, FileEntry* last, std::string_view order) {
  int n = int(last - first);
  if (n < 2 || order.empty()) return;
  Sorter{first - 1, order}.sort(1, n, 1);
}

void SortListing(Filer& f, Window w, int lo, int hi) {
  if (lo < 1 || hi > kMaxEntries || lo >= hi) return;
  FileEntry* entries = ListingEntries(f, w);
  SortEntries(entries + lo - 1, entries + hi, f.settings.option(opt::SortOrder));
}

}  // namespace kd
