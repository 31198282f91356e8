// The filer's whole state for one run: the tables and settings read from
// KD.DEF, the console, the listing storage, the two windows' listings, the
// marks and the flags that several commands share. The persistent part
// lives in the companion's StateBlock, reached through the machine.
#pragma once
#include <cstdint>
#include <stdexcept>

#include "base/pstr.h"
#include "config/settings.h"
#include "config/tables.h"
#include "console/console_state.h"
#include "core/state_block.h"
#include "core/window_model.h"
#include "dir/storage.h"
#include "machine/machine.h"

namespace kd {

// Thrown to leave the program through the exit procedure.
struct FilerExit {
  int code;
};

struct StartupState {
  PStr<67> tmp;           // empty or ending in a backslash
  PStr<67> args[2];
  std::uint16_t searchAttrs = 0x3F;
  bool longNames = false;  // the long-file-name interface is usable
  std::uint8_t savedCtrlBreak = 0;
};

struct Filer {
  explicit Filer(Machine& m) : machine(m) {}
  Filer(const Filer&) = delete;
  Filer& operator=(const Filer&) = delete;

  Machine& machine;
  // Through the mapping every time: nothing of the block is cached.
  StateBlock& state() { return *reinterpret_cast<StateBlock*>(machine.resident.block()); }

  Settings settings;
  ConfigTables tables;
  ConsoleState console;
  ListingStorage storage;
  WindowListing listing[2];  // window 1 is listing[0]
  MarkList marks;
  StartupState startup;

  bool quitFlag = false;
  bool screenSwitched = false;
  bool infoAreaFree = false;
  bool commandRunning = false;
  bool abortFlag = false;
  bool operationFailed = false;
  bool beepAfterCommand = false;  // set by the copy, move and delete commands

  WindowListing& listingOf(int w) { return listing[w == 2 ? 1 : 0]; }
};

}  // namespace kd
