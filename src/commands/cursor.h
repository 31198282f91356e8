// Cursor movement in the current window: one line, one page, rolling the
// list under a fixed cursor, the continuous shifted move and TOP/BOTTOM.
// Only CursorRow and Top change; one-line scrolls move the screen lines and
// draw the one line that came into view.
#pragma once
#include <cstdint>

#include "model/filer.h"

namespace kd {

// The cursor row and entry index before the key; the one-line moves update
// the index after they moved.
struct CursorMove {
  int oldRow;
  int oldIndex;
};
CursorMove StartMove(Filer& f);

void CursorUp(Filer& f, CursorMove& m);
void CursorDown(Filer& f, CursorMove& m);
void PageUp(Filer& f, CursorMove& m);
void PageDown(Filer& f, CursorMove& m);
void RollForward(Filer& f, CursorMove& m);
void RollBack(Filer& f, CursorMove& m);
void ShiftedUp(Filer& f, CursorMove& m);
void ShiftedDown(Filer& f, CursorMove& m);
void TopBottom(Filer& f);
// The plain arrow key's move, cursor bar included, without a click or the
// message area cleared: the marking commands step with it.
void MoveOneLine(Filer& f, bool up);  // internal command row 31

int FirstEntry(Filer& f);  // 1, or 2 when the directory's own entry is shown

}  // namespace kd
