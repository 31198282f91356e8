// Where the two listings and the two screen buffers live: expanded memory
// when it is there and allowed, else DOS blocks. In expanded memory the
// listings and the screens share the page frame, so every user maps its
// region first; without it the map calls do nothing.
//
// Sizes: the listing region is 2 x 1024 x 32 bytes = 64 KiB, the four
// frame pages exactly. Each screen buffer holds max(16384, rows x columns
// x 2) bytes of the screen at start-up, so large terminals fit; both
// screens go into the frame together when each needs at most two pages,
// else they go into DOS blocks and only the listing uses expanded memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "machine/ems/ems.h"
#include "machine/memory/memory.h"
#include "model/ems_frame.h"
#include "model/window.h"

namespace kd {

class Dos;
class Video;
struct FileEntry;
struct Settings;

constexpr int kFramePages = 4;
constexpr char kEmsHandleName[8] = {'z', 'o', 'r', 'v', 'a', '2', '5', '6'};

struct ListingStorage {
  // Expanded-memory state.
  bool emsPresent = false;
  bool emsInUse = false;        // the listing lives in expanded memory
  bool screensInEms = false;    // the screen buffers too
  std::uint16_t emsHandle = 0;  // 0: none
  std::uint8_t emsStatus = 0;   // AH of the last expanded-memory call
  std::uint16_t frameSegment = 0;

  // The three mapping tables: (logical page, frame segment) pairs.
  EmsMapPair screensTable[kFramePages] = {};
  int screensPairs = 0;
  EmsMapPair listingTable[kFramePages] = {};
  EmsMapPair unmapTable[kFramePages] = {};

  // Where the regions are while they are mapped (or always, in DOS blocks).
  FarPtr listing;
  FarPtr dosScreen;
  FarPtr filerScreen;
  std::size_t screenBytes = 0;  // size of each screen buffer
  bool ready = false;           // set up and not yet released

  // 0 after a successful DosAlloc or DosFree, else the DOS error code.
  std::uint8_t dosMemoryError = 0;
};

// Takes the listing region and the screen buffers, in expanded memory when
// it is there and allowed. Throws FilerExit{exit_code::NoMemory} when DOS memory runs out.
// The screen buffers are sized for the video's screen; the settings say
// whether expanded memory may be used.
void SetUpListingStorage(ListingStorage& storage, Dos& dos, Ems& ems, const Video& video,
                         const Settings& settings);
// Unmaps and gives the handle back. Safe to call twice.
void ReleaseListingStorage(ListingStorage& storage, Ems& ems);

}  // namespace kd
