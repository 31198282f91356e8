// Small reads of the window model that every command uses.
#pragma once
#include <string_view>

#include "base/pstr.h"
#include "model/filer.h"

namespace kd {

Window CurrentWindow(const StateBlock& s);
Window OtherWindow(const StateBlock& s);
PStr<79> CurrentFile(const StateBlock& s);  // cursorFile of the current window
PStr<67> CurrentPath(const StateBlock& s);
PStr<67> OtherPath(const StateBlock& s);
void ResetMask(Filer& f);  // the current window's mask back to "*.*"
int CursorRow(const StateBlock& s);
int Top(Filer& f);
int Count(Filer& f);
int CurrentEntryIndex(Filer& f);  // Top + CursorRow of the current window

// The long-file-name form of a full path when the long-name interface was
// found usable at start-up, else the path unchanged.
DosText LongPathForm(Dos& dos, bool longNames, std::string_view path);

}  // namespace kd
