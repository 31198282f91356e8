#include "model/accessors.h"

#include "base/path.h"

namespace kd {

Window CurrentWindow(Filer& f) { return Window(f.state().currentWindow); }
Window OtherWindow(Filer& f) { return CurrentWindow(f).other(); }
PStr<79> CurrentFile(Filer& f) { return f.state().win(CurrentWindow(f)).cursorFile; }
PStr<67> CurrentPath(Filer& f) { return f.state().win(CurrentWindow(f)).path; }
PStr<67> OtherPath(Filer& f) { return f.state().win(OtherWindow(f)).path; }
void ResetMask(Filer& f) {
  f.state().win(CurrentWindow(f)).mask = "*.*";
  f.hostNamesOf(CurrentWindow(f)).filter.clear();
}
int CursorRow(Filer& f) { return f.state().win(CurrentWindow(f)).cursorRow(); }
int Top(Filer& f) { return f.listingOf(CurrentWindow(f)).top; }
int Count(Filer& f) { return f.listingOf(CurrentWindow(f)).count; }
int CurrentEntryIndex(Filer& f) { return Top(f) + CursorRow(f); }

DosText LongPathForm(Filer& f, std::string_view path) {
  if (!f.startup.longNames) return DosText(path);
  DosText out;
  if (!ok(f.machine.dos.longPathForm(path, out))) return DosText(path);
  if (out.size() > 253 && !IsDeepForm(out)) out.resize(253);  // a deep form is a walk's, never stored
  return out;
}

}  // namespace kd
