#include "app/resize.h"

#include <string>

#include "app/run_filer.h"
#include "console/clock.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "dir/late_attributes.h"
#include "dir/live_view.h"
#include "dir/load_window.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

void ShowTooSmall(Filer& f) {
  SetUpScreen(f.screen);
  WriteText(f.screen, ExitMessage(exit_code::TerminalTooSmall));
}

// While the terminal is too small the filer only says so: no clock over
// the text, and a key does nothing but beep. The screen comes back as soon
// as the terminal is large enough again, without waiting for a key.
void WaitForRoom(Filer& f) {
  Keyboard& keyboard = *f.machine.keyboard;
  SetUpGeometry(f.screen);
  while (!ScreenLargeEnough(f.console.rows, f.console.columns)) {
    ShowTooSmall(f);
    while (!ScreenSizeChanged(f.screen)) {
      if (!keyboard.waitIdle(250)) continue;
      keyboard.readKey();
      Beep(f.screen);
    }
    SetUpGeometry(f.screen);
  }
}

// The cursor stays on the entry it was on, inside the new number of rows.
void KeepCursor(Filer& f, Window w) {
  PathParts parts = SplitPath(f.state().win(w).cursorFile.view(), f.doubleByte());
  PlaceCursor(f.cursorView(), w, parts.name.str() + parts.extension.str());
}

}  // namespace

void RedrawAfterResize(Filer& f) {
  WaitForRoom(f);
  SetUpScreen(f.screen);
  DrawTitle(f.screen);
  for (Window w : {kWindow1, kWindow2}) {
    KeepCursor(f, w);
    DrawWindow(f.display(), w);
  }
  UnmapPages(f.storage, f.machine.ems);
  ReplayLayers(f.screens());
}

void WaitWatchingTheSize(Filer& f) {
  constexpr int kShowTheScreenMs = 10;
  Keyboard& keyboard = *f.machine.keyboard;
  while (!keyboard.keyAvailable()) {
    if (ScreenSizeChanged(f.screen)) RedrawAfterResize(f);
    FollowTheDisk(f.windowLoad());
    // The stored attributes still to read wait until the screen is out
    // and the terminal has had a moment to show it: on a busy processor
    // they would hold it back. A key ends the wait and the main loop
    // reads them before it.
    if (f.machine.dos.storedBitsPending()) {
      if (keyboard.waitIdle(kShowTheScreenMs)) return;
      SettleLateAttributes(f.windowLoad());
      continue;
    }
    if (keyboard.waitIdle(FollowIdleMilliseconds(f.settings, ClockIdleMilliseconds(f.screen)))) return;
  }
}

}  // namespace kd
