/*
 * Decides whether expanded memory is used, takes it, and switches the page frame between the
 * screens and the listing. EmsPagesNeeded gives the demand, EmsWanted checks it and
 * TakeExpandedMemory sets the handle and frame segment. FillMapTables then builds the tables that
 * the three map calls hand to the driver.
 */
#include "model/ems_frame.h"

#include "model/listing_storage.h"
#include "model/settings.h"
#include "model/window_model.h"

namespace kd {

namespace {

constexpr std::uint16_t kUnmapPage = 0xFFFF;
constexpr std::uint16_t kPhysicalStep = 0x400;  // 16 KiB in paragraphs
constexpr unsigned kListingPages = kListingBytes / Ems::kPageBytes;
static_assert(kListingPages == kFramePages);

// With the frame at segment E000h, physical page 1 lies at E400h.
std::uint16_t PhysicalSegment(const ListingStorage& s, int physical) {
  return std::uint16_t(s.frameSegment + kPhysicalStep * physical);
}

// The pair count is 0 when the screens are in DOS blocks, so MapScreens then leaves the frame as
// it is.
void Map(ListingStorage& s, Ems& ems, const EmsMapPair* table, int pairs) {
  if (!s.emsInUse || pairs == 0) return;
  s.emsStatus = ems.mapMultiple(s.emsHandle, table, pairs);
}

}  // namespace

unsigned EmsPagesFor(std::size_t bytes) { return unsigned((bytes + Ems::kPageBytes - 1) / Ems::kPageBytes); }

// Screens at logical 0.. and physical 0..; the listing after them at
// physical 0 to 3; the unmap table empties all four physical pages.
void FillMapTables(ListingStorage& s, unsigned screenPages) {
  // Needs screensInEms and frameSegment already set. With one page per screen, the screens take
  // logical pages 0 and 1 and the listing 2 to 5.
  s.screensPairs = s.screensInEms ? int(2 * screenPages) : 0;
  for (int p = 0; p < s.screensPairs; ++p) s.screensTable[p] = {std::uint16_t(p), PhysicalSegment(s, p)};
  for (int p = 0; p < kFramePages; ++p) {
    s.listingTable[p] = {std::uint16_t(s.screensPairs + p), PhysicalSegment(s, p)};
    s.unmapTable[p] = {kUnmapPage, PhysicalSegment(s, p)};
  }
  s.listing = FarPtr{s.frameSegment, 0};
  if (s.screensInEms) {
    s.dosScreen = FarPtr{s.frameSegment, 0};
    s.filerScreen = FarPtr{PhysicalSegment(s, int(screenPages)), 0};
  }
}

bool EmsWanted(ListingStorage& s, Ems& ems, const Settings& settings, unsigned pages) {
  if (!s.emsPresent || !settings.on(sw::UseExpandedMemory)) return false;
  std::uint16_t free = 0, total = 0;
  s.emsStatus = ems.pageCounts(free, total);
  return s.emsStatus == ems_status::Ok && free >= pages;
}

// An allocation or naming call that fails although the pages were there
// (no handle left, say) gives the pages back: DOS blocks are used instead.
bool TakeExpandedMemory(ListingStorage& s, Ems& ems, unsigned pages) {
  std::uint16_t handle = 0;
  // The handle stays local until every call has worked, so after a failure emsInUse is still false
  // and the map calls do nothing.
  s.emsStatus = ems.allocate(std::uint16_t(pages), handle);
  if (s.emsStatus != ems_status::Ok) return false;
  s.emsStatus = ems.setName(handle, kEmsHandleName);
  if (s.emsStatus == ems_status::Ok) s.emsStatus = ems.pageFrame(s.frameSegment);
  if (s.emsStatus != ems_status::Ok) {
    // The release result is not stored: emsStatus keeps the code of the call that failed.
    ems.release(handle);
    return false;
  }
  s.emsHandle = handle;
  s.emsInUse = true;
  return true;
}

// One page per screen gives 4 + 2 = 6; three pages each would need six frame pages, so only the
// listing's 4 are asked for.
unsigned EmsPagesNeeded(std::size_t screenBytes) {
  unsigned screenPages = EmsPagesFor(screenBytes);
  bool screensFit = 2 * screenPages <= kFramePages;
  return kListingPages + (screensFit ? 2 * screenPages : 0);
}

void DetectExpandedMemory(ListingStorage& storage, const Ems& ems) {
  storage.emsPresent = ems.present();
  storage.emsStatus = 0;
}

void MapListing(ListingStorage& storage, Ems& ems) { Map(storage, ems, storage.listingTable, kFramePages); }
void MapScreens(ListingStorage& storage, Ems& ems) {
  Map(storage, ems, storage.screensTable, storage.screensPairs);
}
void UnmapPages(ListingStorage& storage, Ems& ems) { Map(storage, ems, storage.unmapTable, kFramePages); }

}  // namespace kd
