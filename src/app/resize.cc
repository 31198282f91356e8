#include "app/resize.h"

#include <string>

#include "app/run_filer.h"
#include "console/clock.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "dir/live_view.h"
#include "dir/load_window.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

int BiosRows(const Filer& f) { return f.machine.video.dataRowsMinusOne() + 1; }
int BiosColumns(const Filer& f) { return f.machine.video.dataColumns(); }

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
    while (!ScreenResized(f)) {
      if (!keyboard.waitIdle(250)) continue;
      keyboard.readKey();
      Beep(f.screen);
    }
    SetUpGeometry(f.screen);
  }
}

// The cursor stays on the entry it was on, inside the new number of rows.
void KeepCursor(Filer& f, Window w) {
  PathParts parts = SplitPath(f, f.state().win(w).cursorFile.view());
  PlaceCursor(f, w, parts.name.str() + parts.extension.str());
}

}  // namespace

bool ScreenResized(const Filer& f) {
  return BiosRows(f) != f.console.rows || BiosColumns(f) != f.console.columns;
}

void RedrawAfterResize(Filer& f) {
  WaitForRoom(f);
  SetUpScreen(f.screen);
  DrawTitle(f.screen);
  for (Window w : {kWindow1, kWindow2}) {
    KeepCursor(f, w);
    DrawWindow(f, w);
  }
  UnmapPages(f);
  ReplayLayers(f);
}

void WaitWatchingTheSize(Filer& f) {
  Keyboard& keyboard = *f.machine.keyboard;
  while (!keyboard.keyAvailable()) {
    if (ScreenResized(f)) RedrawAfterResize(f);
    FollowTheDisk(f);
    if (keyboard.waitIdle(FollowIdleMilliseconds(f, ClockIdleMilliseconds(f.screen, f.machine.dos)))) return;
  }
}

}  // namespace kd
