/*
 * Each pass records both windows' cursor entries and the current path in the state, then waits for
 * one key and dispatches it. A redraw during the wait puts the cursors back from those records, so
 * they are refreshed first.
 */
#include "app/main_loop.h"

#include <string>

#include "app/dispatch.h"
#include "app/resize.h"
#include "base/text.h"
#include "commands/info/file_info.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/screen_layers.h"
#include "console/terminal_title.h"
#include "dir/late_attributes.h"
#include "model/accessors.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

void RefreshCursorFiles(Filer& f) {
  MapListing(f.storage, f.machine.ems);
  for (Window w : {kWindow1, kWindow2}) {
    WindowState& win = f.state().win(w);
    // Entries count from 1: top 10 and cursor row 3 give entry 13. Outside 1 to count, as in an
    // empty listing, only the path is recorded.
    int k = f.listingOf(w).top + win.cursorRow();
    std::string name = k >= 1 && k <= f.listingOf(w).count ? Entry(f.listings(), w, k).name.str() : "";
    win.cursorFile = win.path.str() + name;
  }
}

}  // namespace

void MainLoop(Filer& f) {
  while (!f.quitFlag) {
    RefreshCursorFiles(f);
    f.state().lastPath = CurrentPath(f.state()).view();
    SetCursorShape(f.screen, cursor_shape::Hidden);
    if (f.settings.on(sw::Clock)) f.console.clockRequested = true;
    if (f.settings.on(sw::AutoFileInfo) && f.console.infoAreaFree) ShowFileInfo(f.display(), false);
    TitleForWindows(f.machine, f.state());
    WaitWatchingTheSize(f);
    // The size may change after the wait last looked at it.
    if (ScreenSizeChanged(f.screen)) RedrawAfterResize(f);
    std::uint8_t key = WaitKey(f.screen);
    SettleLateAttributes(f.windowLoad());  // read already where no key was waiting
    DispatchKey(f, UpperByte(key), f.console.lastModifiers);
  }
}

}  // namespace kd
