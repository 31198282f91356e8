// The filer's whole state for one run: the tables and settings read from
// KD.DEF, the console, the listing storage, the two windows' listings, the
// marks and the flags that several commands share. The persistent part
// lives in the companion's StateBlock, reached through the machine.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/pstr.h"
#include "machine/machine.h"
#include "model/configuration_load.h"
#include "model/console_state.h"
#include "model/cursor_view.h"
#include "model/dos_memory.h"
#include "model/exit.h"
#include "model/host_names.h"
#include "model/listing_storage.h"
#include "model/listings.h"
#include "model/mark_list.h"
#include "model/screen_buffers.h"
#include "model/settings.h"
#include "model/startup_state.h"
#include "model/state_block.h"
#include "model/tables.h"
#include "model/window.h"
#include "model/window_display_view.h"
#include "model/window_load.h"
#include "model/window_model.h"

namespace kd {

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
  Console screen{console, machine.video, machine.keyboard, settings, doubleByte(), machine.dos};

  // The flags that cross from one function to another one far from it,
  // each with who sets it and who reads it. (The message area's free flag
  // is the console's, console.infoAreaFree; a copy, move or removal keeps
  // its stop, its failures and its count in its own FileOperation.)

  // QUIT sets it; the main loop ends after the command.
  bool quitFlag = false;
  // The filer's screen is up over the saved DOS screen: start-up sets it
  // once the screens are saved; the exit procedure shows the DOS screen
  // again when it is set, and QUIT clears it as it leaves to that screen.
  bool screenSwitched = false;
  // The command wants the beep when it is done: the dispatch clears it
  // before a command, the copy, move and removal set it from the switch,
  // and the dispatch beeps after the command when it is set.
  bool beepAfterCommand = false;

  WindowHostNames& hostNamesOf(Window w) { return hostNames[w.index()]; }
  const WindowHostNames& hostNamesOf(Window w) const { return hostNames[w.index()]; }
  WindowListing& listingOf(Window w) { return listing[w.index()]; }
  Listings listings() { return {machine.memory, machine.ems, storage, listing, hostNames}; }
  DosBlocks dosBlocks() { return {machine.dos, storage, machine.memory}; }
  Screens screens() { return {screen, storage, machine.memory, machine.ems}; }
  WindowDisplay display() { return {screen, listings(), state(), machine.dos, startup.longNames}; }
  Marking marking() { return {marks, listings(), machine.dos}; }
  CursorView cursorView() { return {display(), state()}; }
  ConfigurationLoad configurationLoad() {
    return {machine.dos, machine.memory, storage, machine.video, state(), settings, tables, doubleByte()};
  }
  WindowLoad windowLoad() { return {display(), state(), marks, startup}; }
  const WindowListing& listingOf(Window w) const { return listing[w.index()]; }
};

}  // namespace kd
