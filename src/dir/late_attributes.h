// The start-up loads show the windows before the stored attributes
// (hidden, system, archive) of every entry are read: those of the entries
// a window shows are read before it is drawn, the others once the screen
// is out and before the next key is taken, so that no command and no
// drawing sees an entry's attributes before they are read.
#pragma once
#include "machine/dos/dos.h"
#include "model/window.h"
#include "model/window_load.h"

namespace kd {

// How a window load reads the stored attributes: later where the filer is
// starting and the sort does not order by them (a search that hides
// hidden or system entries reads them anyway).
Dos::StoredBits StoredBitsOfLoad(const WindowLoad& v);

// The stored attributes of the entries window w shows, as placed and
// sorted, read now; the listing mapped.
void SettleShownAttributes(const WindowLoad& v, Window w);

// The stored attributes still to read, read now; an entry they change
// takes its attributes, and a window that shows it is drawn again.
void SettleLateAttributes(const WindowLoad& v);

}  // namespace kd
