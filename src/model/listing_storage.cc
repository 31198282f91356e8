/*
 * Places the listings and both screen buffers at start-up, choosing expanded memory or DOS blocks,
 * and gives the expanded memory back at the end.
 */
#include "model/listing_storage.h"

#include <algorithm>
#include <cstring>

#include "machine/bios/video.h"
#include "machine/dos/dos.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/settings.h"
#include "model/window_model.h"

namespace kd {

namespace {

std::size_t ScreenBytesFor(const Video& video) {
  return std::max<std::size_t>(16384, video.textBufferBytes());
}

void TakeDosBlocks(ListingStorage& s, Dos& dos, bool listingToo) {
  s.dosScreen = DosAllocOrExit(dos, s, std::uint32_t(s.screenBytes));
  s.filerScreen = DosAllocOrExit(dos, s, std::uint32_t(s.screenBytes));
  if (listingToo) s.listing = DosAllocOrExit(dos, s, std::uint32_t(kListingBytes));
}

}  // namespace

void SetUpListingStorage(ListingStorage& s, Dos& dos, Ems& ems, const Video& video,
                         const Settings& settings) {
  if (s.ready) return;
  DetectExpandedMemory(s, ems);
  s.screenBytes = ScreenBytesFor(video);
  unsigned pages = EmsPagesNeeded(s.screenBytes);
  // Only the screens can raise the demand above the listing's four pages. FillMapTables reads this
  // flag, so it is set first.
  s.screensInEms = pages > kFramePages;
  if (EmsWanted(s, ems, settings, pages) && TakeExpandedMemory(s, ems, pages)) {
    FillMapTables(s, EmsPagesFor(s.screenBytes));
    if (!s.screensInEms) TakeDosBlocks(s, dos, false);
  } else {
    // The flag was set from the demand alone; with no expanded memory taken, the screens are in
    // DOS blocks too.
    s.screensInEms = false;
    TakeDosBlocks(s, dos, true);
  }
  s.ready = true;
  UnmapPages(s, ems);
}

void ReleaseListingStorage(ListingStorage& s, Ems& ems) {
  // Unmapping needs the handle and emsInUse, so it comes before both are given up.
  UnmapPages(s, ems);
  if (s.emsInUse && s.emsHandle != 0) s.emsStatus = ems.release(s.emsHandle);
  s.emsHandle = 0;
  s.emsInUse = false;
  s.screensInEms = false;
  s.ready = false;
}

}  // namespace kd
