/*
 * Places the two file listings and the two screen buffers in expanded memory when enough pages can
 * be had, otherwise in DOS blocks. SetUpListingStorage chooses, fills the page tables and leaves
 * the frame unmapped. With everything in expanded memory, listings and screens share the same
 * frame addresses, so MapListing or MapScreens has to run before the matching pointers are used,
 * and each displaces pages of the other. ReleaseListingStorage unmaps, returns the handle and
 * clears the flags, after which set-up can run again.
 */
#include "dir/storage.h"

#include <algorithm>
#include <cstring>

#include "core/filer.h"

namespace kd {

namespace {

constexpr std::uint16_t kUnmapPage = 0xFFFF;
constexpr std::uint16_t kPhysicalStep = 0x400;  // 16 KiB in paragraphs
// The listings take exactly the whole page frame, so mapping them pushes out whatever screen pages
// were there.
constexpr unsigned kListingPages = kListingBytes / Ems::kPageBytes;
static_assert(kListingPages == kFramePages);

unsigned PagesFor(std::size_t bytes) {
  return unsigned((bytes + Ems::kPageBytes - 1) / Ems::kPageBytes);
}

// A small screen still gets 16384 bytes: 25 rows of 80 cells would need only 4000.
std::size_t ScreenBytesFor(const Video& video) {
  return std::max<std::size_t>(16384, video.textBufferBytes());
}

std::uint16_t PhysicalSegment(const ListingStorage& s, int physical) {
  return std::uint16_t(s.frameSegment + kPhysicalStep * physical);
}

// Screens at logical 0.. and physical 0..; the listing after them at
// physical 0 to 3; the unmap table empties all four physical pages.
void FillTables(ListingStorage& s, unsigned screenPages) {
  // With one page per screen this gives two pairs: the listing begins at logical page 2 and the
  // second screen lies 0x400 paragraphs into the frame.
  s.screensPairs = s.screensInEms ? int(2 * screenPages) : 0;
  for (int p = 0; p < s.screensPairs; ++p)
    s.screensTable[p] = {std::uint16_t(p), PhysicalSegment(s, p)};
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

bool EmsWanted(Filer& f, unsigned pages) {
  ListingStorage& s = f.storage;
  if (!s.emsPresent || !f.settings.on(sw::UseExpandedMemory)) return false;
  std::uint16_t free = 0, total = 0;
  s.emsStatus = f.machine.ems.pageCounts(free, total);
  return s.emsStatus == ems_status::Ok && free >= pages;
}

// An allocation or naming call that fails although the pages were there
// (no handle left, say) gives the pages back: DOS blocks are used instead.
bool TakeExpandedMemory(Filer& f, unsigned pages) {
  ListingStorage& s = f.storage;
  Ems& ems = f.machine.ems;
  std::uint16_t handle = 0;
  s.emsStatus = ems.allocate(std::uint16_t(pages), handle);
  if (s.emsStatus != ems_status::Ok) return false;
  s.emsStatus = ems.setName(handle, kEmsHandleName);
  if (s.emsStatus == ems_status::Ok) s.emsStatus = ems.pageFrame(s.frameSegment);
  // The handle is still only local here, so a failure after the allocation has to release it now.
  // emsStatus keeps the code of the call that failed, as the result of the release is not stored.
  if (s.emsStatus != ems_status::Ok) {
    ems.release(handle);
    return false;
  }
  s.emsHandle = handle;
  s.emsInUse = true;
  return true;
}

void TakeDosBlocks(Filer& f, bool listingToo) {
  ListingStorage& s = f.storage;
  s.dosScreen = DosAllocOrExit(f, std::uint32_t(s.screenBytes));
  s.filerScreen = DosAllocOrExit(f, std::uint32_t(s.screenBytes));
  if (listingToo) s.listing = DosAllocOrExit(f, std::uint32_t(kListingBytes));
}

void Map(Filer& f, const EmsMapPair* table, int pairs) {
  ListingStorage& s = f.storage;
  // Without expanded memory, or with the screens in DOS blocks (no pairs), nothing is mapped, so
  // callers need not ask where the data lives.
  if (!s.emsInUse || pairs == 0) return;
  s.emsStatus = f.machine.ems.mapMultiple(s.emsHandle, table, pairs);
}

std::uint8_t* Bytes(Filer& f, FarPtr p) { return f.machine.memory.at(p); }

}  // namespace

unsigned EmsPagesNeeded(std::size_t screenBytes) {
  unsigned screenPages = PagesFor(screenBytes);
  // Both screens must fit the frame at once. At 16384 bytes each they add 2 pages to the listing's
  // 4; at 40000 bytes they would need 3 each, so only the 4 are asked for.
  bool screensFit = 2 * screenPages <= kFramePages;
  return kListingPages + (screensFit ? 2 * screenPages : 0);
}

void DetectExpandedMemory(Filer& f) {
  f.storage.emsPresent = f.machine.ems.present();
  f.storage.emsStatus = 0;
}

void SetUpListingStorage(Filer& f) {
  ListingStorage& s = f.storage;
  if (s.ready) return;
  DetectExpandedMemory(f);
  s.screenBytes = ScreenBytesFor(f.machine.video);
  unsigned screenPages = PagesFor(s.screenBytes);
  unsigned pages = EmsPagesNeeded(s.screenBytes);
  s.screensInEms = pages > kListingPages;
  if (EmsWanted(f, pages) && TakeExpandedMemory(f, pages)) {
    FillTables(s, screenPages);
    if (!s.screensInEms) TakeDosBlocks(f, false);
  } else {
    s.screensInEms = false;
    TakeDosBlocks(f, true);
  }
  s.ready = true;
  UnmapPages(f);
}

void ReleaseListingStorage(Filer& f) {
  ListingStorage& s = f.storage;
  // Comes before the flags are cleared, because Map needs both emsInUse and the handle.
  UnmapPages(f);
  if (s.emsInUse && s.emsHandle != 0) s.emsStatus = f.machine.ems.release(s.emsHandle);
  s.emsHandle = 0;
  s.emsInUse = false;
  s.screensInEms = false;
  s.ready = false;
}

void MapListing(Filer& f) { Map(f, f.storage.listingTable, kFramePages); }
void MapScreens(Filer& f) { Map(f, f.storage.screensTable, f.storage.screensPairs); }
void UnmapPages(Filer& f) { Map(f, f.storage.unmapTable, kFramePages); }

bool DosAlloc(Filer& f, FarPtr& block, std::uint32_t bytes) {
  std::uint32_t paragraphs = (bytes + 15) / 16;
  // Paragraphs are rounded up, so 17 bytes take 2. A count above 0xFFFF would be cut by the 16-bit
  // cast below and ask for too small a block, so it fails here, leaving block as it was.
  if (paragraphs > 0xFFFF) {
    f.storage.dosMemoryError = std::uint8_t(DosError::NotEnoughMemory);
    return false;
  }
  std::uint16_t segment = 0, largest = 0;
  DosError e = f.machine.dos.allocate(std::uint16_t(paragraphs), segment, largest);
  f.storage.dosMemoryError = std::uint8_t(code(e));
  if (!ok(e)) return false;
  block = FarPtr{segment, 0};
  return true;
}

bool DosFree(Filer& f, FarPtr block) {
  DosError e = f.machine.dos.release(block.seg);
  f.storage.dosMemoryError = std::uint8_t(code(e));
  return ok(e);
}

FarPtr DosAllocOrExit(Filer& f, std::uint32_t bytes) {
  FarPtr block;
  if (!DosAlloc(f, block, bytes)) throw FilerExit{5};
  return block;
}

// Any w but 2 means the first listing. In expanded memory the pointer reaches the entries only
// while the listing pages are mapped.
FileEntry* ListingEntries(Filer& f, int w) {
  auto* all = reinterpret_cast<FileEntry*>(Bytes(f, f.storage.listing));
  return all + (w == 2 ? kMaxEntries : 0);
}

FileEntry& Entry(Filer& f, int w, int k) {
  k = std::clamp(k, 1, kMaxEntries);  // never outside the region
  return ListingEntries(f, w)[k - 1];
}

void CopyListing(Filer& f, int from, int to) {
  if (from == to) return;
  MapListing(f);
  // Copies all kMaxEntries slots, however many are filled, and leaves the listing pages mapped.
  std::memmove(ListingEntries(f, to), ListingEntries(f, from), kMaxEntries * sizeof(FileEntry));
  f.listingOf(to) = f.listingOf(from);
}

std::span<std::uint8_t> DosScreenBuffer(Filer& f) {
  return {Bytes(f, f.storage.dosScreen), f.storage.screenBytes};
}

std::span<std::uint8_t> FilerScreenBuffer(Filer& f) {
  return {Bytes(f, f.storage.filerScreen), f.storage.screenBytes};
}

std::size_t ScreenBufferBytes(Filer& f) { return f.storage.screenBytes; }

}  // namespace kd
