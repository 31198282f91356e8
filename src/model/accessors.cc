/*
 * Answers questions about the current window and the other one, all starting from s.currentWindow,
 * so changing that field moves every answer at once; it also finds the long form of a path.
 */
#include "model/accessors.h"

#include "base/path.h"

namespace kd {

Window CurrentWindow(const StateBlock& s) { return Window(s.currentWindow); }
Window OtherWindow(const StateBlock& s) { return CurrentWindow(s).other(); }
PStr<79> CurrentFile(const StateBlock& s) { return s.win(CurrentWindow(s)).cursorFile; }
PStr<67> CurrentPath(const StateBlock& s) { return s.win(CurrentWindow(s)).path; }
PStr<67> OtherPath(const StateBlock& s) { return s.win(OtherWindow(s)).path; }
// The DOS mask and the host-name filter are reset together, so neither goes on narrowing the
// window alone.
void ResetMask(StateBlock& s, const Listings& l) {
  s.win(CurrentWindow(s)).mask = "*.*";
  l.hostNamesOf(CurrentWindow(s)).filter.clear();
}
int CursorRow(const StateBlock& s) { return s.win(CurrentWindow(s)).cursorRow(); }
int Top(const StateBlock& s, const Listings& l) { return l.of(CurrentWindow(s)).top; }
int Count(const StateBlock& s, const Listings& l) { return l.of(CurrentWindow(s)).count; }
// With top 20 and the cursor on row 3, the entry is 23.
int CurrentEntryIndex(const StateBlock& s, const Listings& l) { return Top(s, l) + CursorRow(s); }

DosText LongPathForm(Dos& dos, bool longNames, std::string_view path) {
  if (!longNames) return DosText(path);
  DosText out;
  // A failed lookup falls back to the path as given.
  if (!ok(dos.longPathForm(path, out))) return DosText(path);
  if (out.size() > 253 && !IsDeepForm(out)) out.resize(253);  // a deep form is a walk's, never stored
  return out;
}

}  // namespace kd
