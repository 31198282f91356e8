#include "commands/cursor.h"

#include <algorithm>

#include "console/keys.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "model/accessors.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

// How long the continuous move waits for the next repeated key, so that
// holding Shift scrolls at the keyboard's repeat rate instead of running
// to the end of the list at once.
constexpr int kRepeatPaceMs = 30;

int Rows(Filer& f) { return ListRows(f.console, CurrentWindow(f.state())); }
WindowListing& Listing(Filer& f) { return f.listingOf(CurrentWindow(f.state())); }
void SetRow(Filer& f, int row) {
  f.state().win(CurrentWindow(f.state())).setCursorRow(std::uint16_t(std::max(row, 1)));
}
void SetTop(Filer& f, int top) { Listing(f).top = std::uint16_t(std::max(top, 0)); }
bool Cylindric(Filer& f) { return f.settings.on(sw::CylindricScroll); }

// The console window on the current window's list area (all rows + 1
// lines), cursor on its first line.
void OpenListArea(Filer& f) {
  const WindowFrame& w = f.console.frameOf(CurrentWindow(f.state()));
  SetWindow(f.screen, w.x1 + 1, w.y1 + 1, w.x2 - 1, w.y2 - 1);
  MoveTo(f.screen, 1, 1);
}

// The list moves up one line: the top line goes, the last one is drawn.
void ScrollListUp(Filer& f) {
  OpenListArea(f);
  DeleteLine(f.screen);
  DrawLine(f.display(), false, CurrentWindow(f.state()), Rows(f) + 1);
}

void ScrollListDown(Filer& f) {
  OpenListArea(f);
  InsertLine(f.screen);
  DrawLine(f.display(), false, CurrentWindow(f.state()), 1);
}

bool ShiftOrCtrlHeld(Filer& f) {
  return f.machine.keyboard->shiftState() & (shift::LeftShift | shift::RightShift | shift::Ctrl);
}

// Keys queued behind the move are dropped, so the move stops as soon as
// the key is let go; with nothing queued the keyboard waits a little for
// the next repeat.
void DropRepeatedKey(Filer& f) {
  Keyboard& k = *f.machine.keyboard;
  if (k.keyAvailable() || k.waitIdle(kRepeatPaceMs)) k.readKey();
}

// The key that starts the move came with Shift or Ctrl, so the first line
// is moved at once: a terminal that reports no key releases cannot say
// yet whether the key is held. The move goes on while it is.
void ContinuousMove(Filer& f, CursorMove& m, bool up) {
  for (bool first = true; first || ShiftOrCtrlHeld(f); first = false) {
    if (up ? m.oldIndex <= FirstEntry(f) : m.oldIndex >= Count(f.state(), f.listings())) return;
    if (f.settings.on(sw::Clock)) f.console.clockRequested = true;
    up ? CursorUp(f, m) : CursorDown(f, m);
    DropRepeatedKey(f);
  }
}

}  // namespace

CursorMove StartMove(Filer& f) { return {CursorRow(f.state()), CurrentEntryIndex(f.state(), f.listings())}; }

int FirstEntry(Filer& f) {
  if (!f.settings.on(sw::ShowOwnEntry) || Count(f.state(), f.listings()) < 1) return 1;
  MapListing(f.storage, f.machine.ems);
  return Entry(f.listings(), CurrentWindow(f.state()), 1).name.view() == "*.*" ? 2 : 1;
}

void CursorUp(Filer& f, CursorMove& m) {
  if (Cylindric(f) && m.oldIndex == 1) {
    TopBottom(f);
    return;
  }
  if (CursorRow(f.state()) > 1) {
    SetRow(f, CursorRow(f.state()) - 1);
  } else if (Top(f.state(), f.listings()) > 0) {
    RollBack(f, m);
  }
  m.oldIndex = CurrentEntryIndex(f.state(), f.listings());
}

void CursorDown(Filer& f, CursorMove& m) {
  bool more = Count(f.state(), f.listings()) > m.oldIndex;
  if (Cylindric(f) && !more) {
    TopBottom(f);
    return;
  }
  if (CursorRow(f.state()) >= Rows(f)) {
    if (more) RollForward(f, m);
  } else if (more) {
    SetRow(f, CursorRow(f.state()) + 1);
  }
  m.oldIndex = CurrentEntryIndex(f.state(), f.listings());
}

void RollForward(Filer& f, CursorMove& m) {
  int n = Count(f.state(), f.listings()), rows = Rows(f);
  if (Cylindric(f) && n <= m.oldIndex) {
    TopBottom(f);
    return;
  }
  if (Top(f.state(), f.listings()) < n - rows) {
    SetTop(f, Top(f.state(), f.listings()) + 1);
    ScrollListUp(f);
  } else if (CursorRow(f.state()) < rows && CursorRow(f.state()) < n) {
    SetRow(f, CursorRow(f.state()) + 1);
  }
}

void RollBack(Filer& f, CursorMove& m) {
  if (Cylindric(f) && m.oldIndex == 1) {
    TopBottom(f);
    return;
  }
  if (Top(f.state(), f.listings()) > 0) {
    SetTop(f, Top(f.state(), f.listings()) - 1);
    ScrollListDown(f);
  } else if (CursorRow(f.state()) > 1) {
    SetRow(f, CursorRow(f.state()) - 1);
  }
}

void PageUp(Filer& f, CursorMove& m) {
  int rows = Rows(f);
  if (m.oldRow == 1) SetTop(f, Top(f.state(), f.listings()) < rows ? 0 : Top(f.state(), f.listings()) - rows);
  SetRow(f, Top(f.state(), f.listings()) == 0 && FirstEntry(f) == 2 ? 2 : 1);
  DrawList(f.display(), CurrentWindow(f.state()));
}

// An empty listing still keeps the cursor on row 1.
void PageDown(Filer& f, CursorMove& m) {
  int rows = Rows(f), n = Count(f.state(), f.listings());
  if (m.oldRow == rows) {
    SetTop(f,
           std::max(Top(f.state(), f.listings()), std::min(Top(f.state(), f.listings()) + rows, n - rows)));
  } else {
    SetRow(f, Top(f.state(), f.listings()) + rows < n ? rows : n - Top(f.state(), f.listings()));
  }
  DrawList(f.display(), CurrentWindow(f.state()));
}

void ShiftedUp(Filer& f, CursorMove& m) {
  if (f.settings.on(sw::FastScroll)) return PageUp(f, m);
  ContinuousMove(f, m, true);
}

void ShiftedDown(Filer& f, CursorMove& m) {
  if (f.settings.on(sw::FastScroll)) return PageDown(f, m);
  ContinuousMove(f, m, false);
}

void TopBottom(Filer& f) {
  int rows = Rows(f), n = Count(f.state(), f.listings());
  if (CurrentEntryIndex(f.state(), f.listings()) == 1) {
    SetRow(f, n > rows ? rows : n);
    SetTop(f, n > rows ? n - rows : 0);
  } else {
    SetRow(f, 1);
    SetTop(f, 0);
  }
  DrawList(f.display(), CurrentWindow(f.state()));
  f.console.infoAreaFree = true;
}

void MoveOneLine(Filer& f, bool up) {
  DrawCursorLine(f.display(), false);
  CursorMove m = StartMove(f);
  up ? CursorUp(f, m) : CursorDown(f, m);
  DrawCursorLine(f.display(), true);
}

}  // namespace kd
