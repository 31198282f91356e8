// What moving a window's cursor works on: the drawing of the windows (the
// console, with its keyboard, the settings and the message area's flag,
// and the listings, whose tops move) and the companion's block that holds
// the cursor rows. A view of the filer's state: it holds references and
// is passed by value.
#pragma once

#include "model/state_block.h"
#include "model/window_display_view.h"

namespace kd {

struct CursorView {
  WindowDisplay display;
  StateBlock& state;

  const Listings& listings() const { return display.listings; }
  Console& screen() const { return display.screen; }
  const Settings& settings() const { return display.screen.settings; }
};

}  // namespace kd
