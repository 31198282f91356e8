// The block the companion keeps between runs of the filer. Byte-exact: the
// offsets are the interface with the companion, so they are checked here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/pstr.h"
#include "machine/resident/handover.h"
#include "model/window.h"

namespace kd {

#pragma pack(push, 1)
// A PStr of N characters takes N + 1 bytes, so the record is 80 + 13 + 68 + 2 = 163 bytes.
struct WindowState {
  PStr<79> cursorFile;  // Path + name of the entry under the cursor
  PStr<12> mask;
  PStr<67> path;                   // always ends in a backslash
  // Kept as single bytes so that the accessors fix the byte order: row 300 is stored as 2C 01.
  std::uint8_t cursorRowBytes[2];  // 16-bit little-endian, 1-based

  std::uint16_t cursorRow() const { return std::uint16_t(cursorRowBytes[0] | (cursorRowBytes[1] << 8)); }
  void setCursorRow(std::uint16_t r) {
    cursorRowBytes[0] = std::uint8_t(r);
    cursorRowBytes[1] = std::uint8_t(r >> 8);
  }
};

// Packed without gaps, so a changed length moves every later field and the checks below stop the
// build.
struct StateBlock {
  PStr<127> pendingCommand;
  std::uint8_t runFlag;
  PStr<67> exitPath;
  PStr<67> lastPath;
  std::uint8_t currentWindow;
  WindowState window[2];
  PStr<128> history[32];
  std::uint8_t historyCount;
  std::uint8_t waitKeyFlag;
  std::uint8_t followDirFlag;
  std::uint8_t echoFlag;

  // Window 1 is element 0 and window 2 is element 1.
  WindowState& win(Window w) { return window[w.index()]; }
  const WindowState& win(Window w) const { return window[w.index()]; }
};
#pragma pack(pop)

static_assert(sizeof(WindowState) == 163);
static_assert(offsetof(WindowState, mask) == 80);
static_assert(offsetof(WindowState, path) == 93);
static_assert(offsetof(WindowState, cursorRowBytes) == 161);
static_assert(sizeof(StateBlock) == kStateBlockBytes);
// The block and HandOver must agree on where these two fields lie.
static_assert(offsetof(StateBlock, pendingCommand) == offsetof(HandOver, pendingCommand));
static_assert(offsetof(StateBlock, runFlag) == offsetof(HandOver, runFlag));
static_assert(offsetof(StateBlock, exitPath) == 0x81);
static_assert(offsetof(StateBlock, lastPath) == 0xC5);
static_assert(offsetof(StateBlock, currentWindow) == 0x109);
static_assert(offsetof(StateBlock, window) == 0x10A);
// The second window's record: 10Ah + A3h (163).
static_assert(offsetof(StateBlock, window) + sizeof(WindowState) == 0x1AD);
// The second window's mask, 80 bytes into its record.
static_assert(offsetof(StateBlock, window) + offsetof(WindowState, cursorFile) + 163 + 80 == 0x1FD);
static_assert(offsetof(StateBlock, history) == 0x250);
// The last of the 32 history lines, 129 bytes each; the count follows it at 11EFh + 81h = 1270h.
static_assert(offsetof(StateBlock, history) + 31 * 129 == 0x11EF);
static_assert(offsetof(StateBlock, historyCount) == 0x1270);
static_assert(offsetof(StateBlock, waitKeyFlag) == 0x1271);
static_assert(offsetof(StateBlock, followDirFlag) == 0x1272);
static_assert(offsetof(StateBlock, echoFlag) == 0x1273);

}  // namespace kd
