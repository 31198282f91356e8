#include "dir/sort.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "machine/dos/dos.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

// The long-name view sorts by the host names shown: letters without regard
// to case (the exact bytes decide between names equal so), the name part
// before the last dot and the extension after it (a leading dot starts no
// extension). The folded names are made once a sort, by the entries'
// numbers in the window's host names.
struct HostKeys {
  const HostNames* names;
  // One after another in one string, by number: the ends of each.
  std::string folded;
  std::vector<std::uint32_t> foldedEnds;  // by number - 1

  // An entry without a host name (a volume label) goes by its DOS name,
  // in capitals already, so every pair compares one way.
  bool has(const FileEntry& e) const { return names->has(e.hostName); }
  std::string_view host(const FileEntry& e) const { return has(e) ? names->host(e.hostName) : e.name.view(); }
  std::string_view key(const FileEntry& e) const { return has(e) ? foldedOf(e.hostName) : e.name.view(); }
  std::string_view foldedOf(std::uint32_t id) const {
    std::uint32_t from = id > 1 ? foldedEnds[id - 2] : 0;
    return std::string_view(folded).substr(from, foldedEnds[id - 1] - from);
  }
};

std::size_t ExtensionDot(std::string_view n) {
  std::size_t dot = n.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? n.size() : dot;
}

int CompareHost(std::string_view ka, std::string_view kb, std::string_view ha, std::string_view hb) {
  int c = ka.compare(kb);
  return c != 0 ? c : ha.compare(hb);
}

// done is false for the keys that are not names.
int CompareHostNames(char key, const FileEntry& a, const FileEntry& b, const HostKeys& k, bool& done) {
  done = true;
  std::string_view ka = k.key(a), kb = k.key(b), ha = k.host(a), hb = k.host(b);
  switch (key | 0x20) {
    case 'f': return CompareHost(ka, kb, ha, hb);
    case 'n':
      return CompareHost(ka.substr(0, ExtensionDot(ka)), kb.substr(0, ExtensionDot(kb)),
                         ha.substr(0, ExtensionDot(ha)), hb.substr(0, ExtensionDot(hb)));
    case 'e':
      return CompareHost(ka.substr(ExtensionDot(ka)), kb.substr(ExtensionDot(kb)),
                         ha.substr(ExtensionDot(ha)), hb.substr(ExtensionDot(hb)));
    default: done = false; return 0;
  }
}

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
int Compare(char key, const FileEntry& a, const FileEntry& b, const HostKeys* hostKeys = nullptr) {
  auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (hostKeys) {
    bool done = false;
    int c = CompareHostNames(key, a, b, *hostKeys, done);
    if (done) return c;
  }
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

bool Before(char key, const FileEntry& a, const FileEntry& b, const HostKeys* k) {
  if (std::uint8_t bit = AttributeOf(key)) return (a.attr & bit) && !(b.attr & bit);
  int c = Compare(key, a, b, k);
  return Descending(key) ? c > 0 : c < 0;
}

bool Equal(char key, const FileEntry& a, const FileEntry& b, const HostKeys* k) {
  if (std::uint8_t bit = AttributeOf(key)) return (a.attr & bit) == (b.attr & bit);
  return Compare(key, a, b, k) == 0;
}

// The first eight bytes of a key, the first the most significant, a
// shorter key filled with zeros (no name holds one): two keys whose
// prefixes differ are in the order of their prefixes.
std::uint64_t KeyPrefix(std::string_view key) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) prefix = prefix << 8 | (i < key.size() ? std::uint8_t(key[i]) : 0u);
  return prefix;
}

struct KeyedEntry {
  std::uint64_t prefix;
  std::uint32_t at;  // the entry's number in the listing
};

struct Sorter {
  FileEntry* e;  // e[1] is the first entry, as in the listing
  std::string_view order;
  const HostKeys* hostKeys = nullptr;

  // One key level over lo..hi: the smaller side recurses, the larger loops.
  void sort(int lo, int hi, int level) {
    while (lo < hi) {
      char key = order[std::size_t(level - 1)];
      // Host names order every pair one way by their folded form and then
      // their bytes: no later key decides, and any sort gives this order.
      if (hostKeys && (key == 'f' || key == 'F')) {
        SortByHostName(lo, hi, key == 'F');
        return;
      }
      FileEntry first = e[lo];
      int i = lo + 1;
      while (i <= hi && Equal(key, e[i], first, hostKeys)) ++i;
      if (i > hi) {
        if (std::size_t(level) >= order.size()) return;
        ++level;
        continue;
      }
      // The later of two different values, so neither side is empty.
      FileEntry pivot = Before(key, e[i], first, hostKeys) ? first : e[i];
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

  // Each entry goes with the first bytes of its key as one number, which
  // decides most pairs at once; the entries are put in that order after.
  void SortByHostName(int lo, int hi, bool descending) {
    const HostKeys& k = *hostKeys;
    auto less = [&k](const FileEntry& a, const FileEntry& b) {
      int c = k.key(a).compare(k.key(b));
      return c != 0 ? c < 0 : k.host(a) < k.host(b);  // the bytes only between names equal so
    };
    std::vector<KeyedEntry> keyed;
    keyed.reserve(std::size_t(hi - lo + 1));
    for (int i = lo; i <= hi; ++i) keyed.push_back({KeyPrefix(k.key(e[i])), std::uint32_t(i)});
    auto before = [this, &less](const KeyedEntry& a, const KeyedEntry& b) {
      return a.prefix != b.prefix ? a.prefix < b.prefix : less(e[a.at], e[b.at]);
    };
    if (descending)
      std::sort(keyed.begin(), keyed.end(),
                [&before](const KeyedEntry& a, const KeyedEntry& b) { return before(b, a); });
    else
      std::sort(keyed.begin(), keyed.end(), before);
    Permute(lo, keyed);
  }

  // Entry lo + i becomes the one at keyed[i].at, cycle by cycle in place.
  void Permute(int lo, std::vector<KeyedEntry>& keyed) {
    constexpr std::uint32_t kPlaced = ~std::uint32_t(0);
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      if (keyed[i].at == kPlaced) continue;
      FileEntry first = e[lo + int(i)];
      std::size_t j = i;
      while (keyed[j].at != std::uint32_t(lo) + i) {
        std::size_t from = keyed[j].at - std::uint32_t(lo);
        e[lo + int(j)] = e[keyed[j].at];
        keyed[j].at = kPlaced;
        j = from;
      }
      e[lo + int(j)] = first;
      keyed[j].at = kPlaced;
    }
  }

  // The whole name, the usual last key, is compared without asking the
  // key at each step.
  std::pair<int, int> partition(int lo, int hi, char key, const FileEntry& pivot) {
    if (hostKeys)
      return partition(lo, hi, pivot, [this, key](auto& a, auto& b) { return Before(key, a, b, hostKeys); });
    switch (key) {
      case 'f':
        return partition(lo, hi, pivot, [](auto& a, auto& b) { return a.name.view() < b.name.view(); });
      case 'F':
        return partition(lo, hi, pivot, [](auto& a, auto& b) { return b.name.view() < a.name.view(); });
      default:
        return partition(lo, hi, pivot, [key](auto& a, auto& b) { return Before(key, a, b, nullptr); });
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

bool ComesBefore(char key, const FileEntry& a, const FileEntry& b) { return Before(key, a, b, nullptr); }

bool EqualUnder(char key, const FileEntry& a, const FileEntry& b) { return Equal(key, a, b, nullptr); }

void SortEntries(FileEntry* first, FileEntry* last, std::string_view order) {
  int n = int(last - first);
  if (n < 2 || order.empty()) return;
  Sorter{first - 1, order}.sort(1, n, 1);
}

void SortListing(const Listings& l, const Settings& settings, Window w, int lo, int hi) {
  if (lo < 1 || hi > kMaxEntries || lo >= hi) return;
  FileEntry* entries = ListingEntries(l, w);
  std::string_view order = settings.option(opt::SortOrder);
  if (!settings.on(sw::LongNameView) || order.empty()) {
    SortEntries(entries + lo - 1, entries + hi, order);
    return;
  }
  HostKeys keys{&l.hostNamesOf(w).names, {}, {}};
  for (std::uint32_t id = 1; keys.names->has(id); ++id) {
    keys.folded += Dos::foldedHostName(keys.names->host(id));
    keys.foldedEnds.push_back(std::uint32_t(keys.folded.size()));
  }
  Sorter{entries + lo - 2, order, &keys}.sort(1, hi - lo + 1, 1);
}

}  // namespace kd
