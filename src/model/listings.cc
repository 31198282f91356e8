/*
 * Finds a window's records in the listing region and copies one window's listing, counters and
 * host names to the other.
 */
#include "model/listings.h"

#include <algorithm>
#include <cstring>

#include "model/ems_frame.h"

namespace kd {

void Listings::map() const { MapListing(storage, ems); }

FileEntry* ListingEntries(const Listings& l, Window w) {
  auto* all = reinterpret_cast<FileEntry*>(l.memory.at(l.storage.listing));
  // Window 2 starts 1024 records of 32 bytes in, at byte 32768 of the region.
  return all + w.index() * kMaxEntries;
}

FileEntry& Entry(const Listings& l, Window w, int k) {
  k = std::clamp(k, 1, kMaxEntries);  // never outside the region
  return ListingEntries(l, w)[k - 1];
}

void CopyListing(const Listings& l, Window from, Window to) {
  if (from == to) return;
  l.map();
  std::memmove(ListingEntries(l, to), ListingEntries(l, from), kMaxEntries * sizeof(FileEntry));
  l.of(to) = l.of(from);
  l.hostNamesOf(to) = l.hostNamesOf(from);
}

}  // namespace kd
