// What the filer rebuilds from the disk at every start: the entries of each
// window (kept in the listing region of expanded or conventional memory),
// and the counters of each listing.
#pragma once
#include <cstdint>

#include "base/pstr.h"
#include "machine/memory/memory.h"

namespace kd {

constexpr int kMaxEntries = 1024;

// 32 bytes, so the two listings fill the four EMS pages exactly. Size is
// 64-bit: host files pass 2 GiB and a figure is never shown wrong.
struct FileEntry {
  std::uint8_t attr;
  std::uint8_t mark;
  PStr<12> name;
  std::uint8_t link;  // a symbolic link on the host
  std::uint32_t time;
  std::uint32_t hostName;  // its names in the window's HostNames; 0: none kept
  std::int64_t size;
};
static_assert(sizeof(FileEntry) == 32);
constexpr std::size_t kListingBytes = 2 * kMaxEntries * sizeof(FileEntry);

struct WindowListing {
  std::uint16_t count = 0;
  std::uint16_t top = 0;
  std::int64_t allocatedBytes = 0;
  std::uint16_t fileCount = 0;
  std::int64_t diskTotal = 0;
  std::int64_t diskFree = 0;
  std::uint32_t clusterBytes = 0;
  // Where the window follows the disk: the directory's change stamp,
  // taken just before it was read (stamped false: none was taken).
  std::uint64_t diskStamp = 0;
  bool stamped = false;
  std::int64_t rereadAt = -1000000;  // the last re-read for a change, steady clock in ms
};

}  // namespace kd
