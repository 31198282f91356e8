// The filer's whole state for one run: the tables and settings read from
// KD.DEF, the console, the listing storage, the two windows' listings, the
// marks and the flags that several commands share. The persistent part
// lives in the companion's StateBlock, reached through the machine.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/pstr.h"
#include "machine/machine.h"
#include "model/console_state.h"
#include "model/exit.h"
#include "model/host_names.h"
#include "model/listing_storage.h"
#include "model/listings.h"
#include "model/mark_list.h"
#include "model/operation_progress.h"
#include "model/settings.h"
#include "model/state_block.h"
#include "model/tables.h"
#include "model/window.h"
#include "model/window_model.h"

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

struct Filer {
  explicit Filer(Machine& m) : machine(m), settings(doubleByte()) {}
  Filer(const Filer&) = delete;
  Filer& operator=(const Filer&) = delete;

  Machine& machine;
  // Through the mapping every time: nothing of the block is cached.
  StateBlock& state() { return *reinterpret_cast<StateBlock*>(machine.resident.block()); }
  // Shift-JIS text: the machine runs the DOS/V code page.
  bool doubleByte() const { return machine.dos.codePage() == 932; }

  Settings settings;
  ConfigTables tables;
  ConsoleState console;
  ListingStorage storage;
  WindowListing listing[2];
  WindowHostNames hostNames[2];  // filled while the long-name view is on
  MarkList marks;
  StartupState startup;
  OperationProgress progress;  // of the file operation running, while it runs
  Console screen{console, machine.video, machine.keyboard, settings, doubleByte()};

  // The flags that cross from one function to another one far from it,
  // each with who sets it and who reads it.
  // QUIT sets it; the main loop ends after the command.
  bool quitFlag = false;
  // The filer's screen is up over the saved DOS screen: start-up sets it
  // once the screens are saved; the exit procedure shows the DOS screen
  // again when it is set, and QUIT clears it as it leaves to that screen.
  bool screenSwitched = false;
  // False while the message area holds a line the user is to read: a
  // command, a load that reported a drive or a prompt clears it; the
  // dispatch clears the area at the next key and sets it, and the main
  // loop shows the automatic file information only when it is set.
  bool infoAreaFree = false;
  // Esc at a question: LineInput and AskYesNo set it (and clear it at
  // their start); the loops of the command that asked read it and stop.
  bool abortFlag = false;
  // The last file operation failed: the file calls of copy, move and
  // delete set it (CopyOneFile clears it when it starts); MOVE FILES reads
  // it before it removes a source, REMOVE FILES before it goes on.
  bool operationFailed = false;
  int entriesNotDone = 0;         // what a copy, move or delete could not do, counted for its end
  bool beepAfterCommand = false;  // the dispatch beeps once the command is done

  // What the screens that pass keys on (the viewer, the help) need of the
  // dispatch above them: the command keys (external commands only, or
  // internal ones first; true when a command ran).
  bool (*commandKeys)(Filer&, std::uint8_t key, std::uint8_t mods, bool externalOnly) = nullptr;
  // The whole filer drawn again at a new terminal size, the screens open
  // over it included.
  void (*redrawScreen)(Filer&) = nullptr;

  WindowHostNames& hostNamesOf(Window w) { return hostNames[w.index()]; }
  const WindowHostNames& hostNamesOf(Window w) const { return hostNames[w.index()]; }
  WindowListing& listingOf(Window w) { return listing[w.index()]; }
  Listings listings() { return {machine.memory, machine.ems, storage, listing, hostNames}; }
  const WindowListing& listingOf(Window w) const { return listing[w.index()]; }
};

}  // namespace kd
