// What reading a directory into a window works on: the drawing of the
// windows (the console, whose message area its reports use, the listings,
// DOS), the companion's block whose paths and cursor rows a load changes,
// the marks it clears, TMP and the search attributes of start-up. A view
// of the filer's state: it holds references and is passed by value.
#pragma once

#include "model/cursor_view.h"
#include "model/mark_list.h"
#include "model/screen_buffers.h"
#include "model/startup_state.h"
#include "model/state_block.h"
#include "model/window_display_view.h"

namespace kd {

struct WindowLoad {
  WindowDisplay display;
  StateBlock& state;
  MarkList& marks;
  const StartupState& startup;

  const Listings& listings() const { return display.listings; }
  Console& screen() const { return display.screen; }
  const Settings& settings() const { return display.screen.settings; }
  Dos& dos() const { return display.dos; }
  bool doubleByte() const { return display.screen.doubleByte; }
  Marking marking() const { return {marks, display.listings, display.dos}; }
  CursorView cursor() const { return {display, state}; }
  Screens screens() const {
    return {display.screen, display.listings.storage, display.listings.memory, display.listings.ems};
  }
};

}  // namespace kd
