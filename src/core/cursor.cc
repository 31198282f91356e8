/*
 * Each movement returns with the filer and the move untouched; StartMove gives a zeroed move and
 * FirstEntry is 1.
 */
#include "core/cursor.h"

namespace kd {

CursorMove StartMove(Filer&) { return {0, 0}; }
void CursorUp(Filer&, CursorMove&) {}
void CursorDown(Filer&, CursorMove&) {}
void PageUp(Filer&, CursorMove&) {}
void PageDown(Filer&, CursorMove&) {}
void RollForward(Filer&, CursorMove&) {}
void RollBack(Filer&, CursorMove&) {}
void ShiftedUp(Filer&, CursorMove&) {}
void ShiftedDown(Filer&, CursorMove&) {}
void TopBottom(Filer&) {}
int FirstEntry(Filer&) { return 1; }

}  // namespace kd
