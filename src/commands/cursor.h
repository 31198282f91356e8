// Cursor movement in the current window: one line, one page, rolling the
// list under a fixed cursor, the continuous shifted move and TOP/BOTTOM.
// Only CursorRow and Top change; one-line scrolls move the screen lines and
// draw the one line that came into view.
#pragma once
#include <cstdint>

#include "model/cursor_view.h"

namespace kd {

// The cursor row and entry index before the key; the one-line moves update
// the index after they moved.
struct CursorMove {
  int oldRow;
  int oldIndex;
};
CursorMove StartMove(const CursorView& v);

void CursorUp(const CursorView& v, CursorMove& m);
void CursorDown(const CursorView& v, CursorMove& m);
void PageUp(const CursorView& v, CursorMove& m);
void PageDown(const CursorView& v, CursorMove& m);
void RollForward(const CursorView& v, CursorMove& m);
void RollBack(const CursorView& v, CursorMove& m);
void ShiftedUp(const CursorView& v, CursorMove& m);
void ShiftedDown(const CursorView& v, CursorMove& m);
void TopBottom(const CursorView& v);
// The plain arrow key's move, cursor bar included, without a click or the
// message area cleared: the marking commands step with it.
void MoveOneLine(const CursorView& v, bool up);  // internal command row 31

int FirstEntry(const CursorView& v);  // 1, or 2 when the directory's own entry is shown

}  // namespace kd
