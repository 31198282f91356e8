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

Window Current(const CursorView& v) { return CurrentWindow(v.state); }
int Rows(const CursorView& v) { return ListRows(v.screen().state, Current(v)); }
int Row(const CursorView& v) { return CursorRow(v.state); }
int Top(const CursorView& v) { return kd::Top(v.state, v.listings()); }
int Count(const CursorView& v) { return kd::Count(v.state, v.listings()); }
int Index(const CursorView& v) { return CurrentEntryIndex(v.state, v.listings()); }
void SetRow(const CursorView& v, int row) {
  v.state.win(Current(v)).setCursorRow(std::uint16_t(std::max(row, 1)));
}
void SetTop(const CursorView& v, int top) {
  v.listings().of(Current(v)).top = std::uint16_t(std::max(top, 0));
}
bool Cylindric(const CursorView& v) { return v.settings().on(sw::CylindricScroll); }

// The console window on the current window's list area (all rows + 1
// lines), cursor on its first line.
void OpenListArea(const CursorView& v) {
  const WindowFrame& w = v.screen().state.frameOf(Current(v));
  SetWindow(v.screen(), w.x1 + 1, w.y1 + 1, w.x2 - 1, w.y2 - 1);
  MoveTo(v.screen(), 1, 1);
}

// The list moves up one line: the top line goes, the last one is drawn.
void ScrollListUp(const CursorView& v) {
  OpenListArea(v);
  DeleteLine(v.screen());
  DrawLine(v.display, false, Current(v), Rows(v) + 1);
}

void ScrollListDown(const CursorView& v) {
  OpenListArea(v);
  InsertLine(v.screen());
  DrawLine(v.display, false, Current(v), 1);
}

bool ShiftOrCtrlHeld(const CursorView& v) {
  return v.screen().keyboard->shiftState() & (shift::LeftShift | shift::RightShift | shift::Ctrl);
}

// Keys queued behind the move are dropped, so the move stops as soon as
// the key is let go; with nothing queued the keyboard waits a little for
// the next repeat.
void DropRepeatedKey(const CursorView& v) {
  Keyboard& k = *v.screen().keyboard;
  if (k.keyAvailable() || k.waitIdle(kRepeatPaceMs)) k.readKey();
}

// The key that starts the move came with Shift or Ctrl, so the first line
// is moved at once: a terminal that reports no key releases cannot say
// yet whether the key is held. The move goes on while it is.
void ContinuousMove(const CursorView& v, CursorMove& m, bool up) {
  for (bool first = true; first || ShiftOrCtrlHeld(v); first = false) {
    if (up ? m.oldIndex <= FirstEntry(v) : m.oldIndex >= Count(v)) return;
    if (v.settings().on(sw::Clock)) v.screen().state.clockRequested = true;
    up ? CursorUp(v, m) : CursorDown(v, m);
    DropRepeatedKey(v);
  }
}

}  // namespace

CursorMove StartMove(const CursorView& v) { return {Row(v), Index(v)}; }

int FirstEntry(const CursorView& v) {
  if (!v.settings().on(sw::ShowOwnEntry) || Count(v) < 1) return 1;
  v.listings().map();
  return Entry(v.listings(), Current(v), 1).name.view() == "*.*" ? 2 : 1;
}

void CursorUp(const CursorView& v, CursorMove& m) {
  if (Cylindric(v) && m.oldIndex == 1) {
    TopBottom(v);
    return;
  }
  if (Row(v) > 1) {
    SetRow(v, Row(v) - 1);
  } else if (Top(v) > 0) {
    RollBack(v, m);
  }
  m.oldIndex = Index(v);
}

void CursorDown(const CursorView& v, CursorMove& m) {
  bool more = Count(v) > m.oldIndex;
  if (Cylindric(v) && !more) {
    TopBottom(v);
    return;
  }
  if (Row(v) >= Rows(v)) {
    if (more) RollForward(v, m);
  } else if (more) {
    SetRow(v, Row(v) + 1);
  }
  m.oldIndex = Index(v);
}

void RollForward(const CursorView& v, CursorMove& m) {
  int n = Count(v), rows = Rows(v);
  if (Cylindric(v) && n <= m.oldIndex) {
    TopBottom(v);
    return;
  }
  if (Top(v) < n - rows) {
    SetTop(v, Top(v) + 1);
    ScrollListUp(v);
  } else if (Row(v) < rows && Row(v) < n) {
    SetRow(v, Row(v) + 1);
  }
}

void RollBack(const CursorView& v, CursorMove& m) {
  if (Cylindric(v) && m.oldIndex == 1) {
    TopBottom(v);
    return;
  }
  if (Top(v) > 0) {
    SetTop(v, Top(v) - 1);
    ScrollListDown(v);
  } else if (Row(v) > 1) {
    SetRow(v, Row(v) - 1);
  }
}

void PageUp(const CursorView& v, CursorMove& m) {
  int rows = Rows(v);
  if (m.oldRow == 1) SetTop(v, Top(v) < rows ? 0 : Top(v) - rows);
  SetRow(v, Top(v) == 0 && FirstEntry(v) == 2 ? 2 : 1);
  DrawList(v.display, Current(v));
}

// An empty listing still keeps the cursor on row 1.
void PageDown(const CursorView& v, CursorMove& m) {
  int rows = Rows(v), n = Count(v);
  if (m.oldRow == rows) {
    SetTop(v, std::max(Top(v), std::min(Top(v) + rows, n - rows)));
  } else {
    SetRow(v, Top(v) + rows < n ? rows : n - Top(v));
  }
  DrawList(v.display, Current(v));
}

void ShiftedUp(const CursorView& v, CursorMove& m) {
  if (v.settings().on(sw::FastScroll)) return PageUp(v, m);
  ContinuousMove(v, m, true);
}

void ShiftedDown(const CursorView& v, CursorMove& m) {
  if (v.settings().on(sw::FastScroll)) return PageDown(v, m);
  ContinuousMove(v, m, false);
}

void TopBottom(const CursorView& v) {
  int rows = Rows(v), n = Count(v);
  if (Index(v) == 1) {
    SetRow(v, n > rows ? rows : n);
    SetTop(v, n > rows ? n - rows : 0);
  } else {
    SetRow(v, 1);
    SetTop(v, 0);
  }
  DrawList(v.display, Current(v));
  v.screen().state.infoAreaFree = true;
}

void MoveOneLine(const CursorView& v, bool up) {
  DrawCursorLine(v.display, false);
  CursorMove m = StartMove(v);
  up ? CursorUp(v, m) : CursorDown(v, m);
  DrawCursorLine(v.display, true);
}

}  // namespace kd
