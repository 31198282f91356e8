// What start-up found and the run keeps: TMP, the two path arguments, the
// attributes of every window search, whether the long-file-name interface
// is usable, and the Ctrl-Break setting to give back at the end.
#pragma once
#include <cstdint>

#include "base/pstr.h"

namespace kd {

struct StartupState {
  PStr<67> tmp;  // empty or ending in a backslash
  PStr<67> args[2];
  std::uint16_t searchAttrs = 0x3F;
  bool longNames = false;  // the long-file-name interface is usable
  // The first loads leave the entries' stored attributes for later (start-up sets it).
  bool storedBitsLater = false;
  std::uint8_t savedCtrlBreak = 0;
};

}  // namespace kd
