// Small reads of the window model that every command uses.
#pragma once
#include <string_view>

#include "base/pstr.h"
#include "machine/dos/dos.h"
#include "model/listings.h"
#include "model/state_block.h"

namespace kd {

Window CurrentWindow(const StateBlock& s);
Window OtherWindow(const StateBlock& s);
PStr<79> CurrentFile(const StateBlock& s);  // cursorFile of the current window
PStr<67> CurrentPath(const StateBlock& s);
PStr<67> OtherPath(const StateBlock& s);
// The current window's mask back to "*.*", its host-name filter gone.
void ResetMask(StateBlock& s, const Listings& l);
int CursorRow(const StateBlock& s);
// The current window's listing: its top, its count of entries, and the
// index of the entry under the cursor (Top + CursorRow).
int Top(const StateBlock& s, const Listings& l);
int Count(const StateBlock& s, const Listings& l);
int CurrentEntryIndex(const StateBlock& s, const Listings& l);

// The long-file-name form of a full path when the long-name interface was
// found usable at start-up, else the path unchanged.
DosText LongPathForm(Dos& dos, bool longNames, std::string_view path);

}  // namespace kd
