#include "model/listing_storage.h"

#include <algorithm>
#include <cstring>

#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"

namespace kd {

namespace {

std::size_t ScreenBytesFor(const Video& video) {
  return std::max<std::size_t>(16384, video.textBufferBytes());
}

void TakeDosBlocks(Filer& f, bool listingToo) {
  ListingStorage& s = f.storage;
  s.dosScreen = DosAllocOrExit(f.machine.dos, f.storage, std::uint32_t(s.screenBytes));
  s.filerScreen = DosAllocOrExit(f.machine.dos, f.storage, std::uint32_t(s.screenBytes));
  if (listingToo) s.listing = DosAllocOrExit(f.machine.dos, f.storage, std::uint32_t(kListingBytes));
}

}  // namespace

void SetUpListingStorage(Filer& f) {
  ListingStorage& s = f.storage;
  if (s.ready) return;
  DetectExpandedMemory(f.storage, f.machine.ems);
  s.screenBytes = ScreenBytesFor(f.machine.video);
  unsigned pages = EmsPagesNeeded(s.screenBytes);
  s.screensInEms = pages > kFramePages;
  if (EmsWanted(f, pages) && TakeExpandedMemory(f.storage, f.machine.ems, pages)) {
    FillMapTables(s, EmsPagesFor(s.screenBytes));
    if (!s.screensInEms) TakeDosBlocks(f, false);
  } else {
    s.screensInEms = false;
    TakeDosBlocks(f, true);
  }
  s.ready = true;
  UnmapPages(f.storage, f.machine.ems);
}

void ReleaseListingStorage(Filer& f) {
  ListingStorage& s = f.storage;
  UnmapPages(f.storage, f.machine.ems);
  if (s.emsInUse && s.emsHandle != 0) s.emsStatus = f.machine.ems.release(s.emsHandle);
  s.emsHandle = 0;
  s.emsInUse = false;
  s.screensInEms = false;
  s.ready = false;
}

}  // namespace kd
