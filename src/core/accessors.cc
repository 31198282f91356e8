#include "core/accessors.h"

#include "messages/common/messages.h"

namespace kd {

int CurrentWindow(Filer& f) { return f.state().currentWindow == 2 ? 2 : 1; }
int OtherWindow(Filer& f) { return 3 - CurrentWindow(f); }
PStr<79> CurrentFile(Filer& f) { return f.state().win(CurrentWindow(f)).cursorFile; }
PStr<67> CurrentPath(Filer& f) { return f.state().win(CurrentWindow(f)).path; }
PStr<67> OtherPath(Filer& f) { return f.state().win(OtherWindow(f)).path; }
void ResetMask(Filer& f) { f.state().win(CurrentWindow(f)).mask = "*.*"; }
int CursorRow(Filer& f) { return f.state().win(CurrentWindow(f)).cursorRow(); }
int Top(Filer& f) { return f.listingOf(CurrentWindow(f)).top; }
int Count(Filer& f) { return f.listingOf(CurrentWindow(f)).count; }
int CurrentEntryIndex(Filer& f) { return Top(f) + CursorRow(f); }

static bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void UpperCaseInPlace(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (japaneseBuild() && IsLeadByte(c)) {
      ++i;  // the trail byte may look like a letter
      continue;
    }
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
  }
}

DosText LongPathForm(Filer& f, std::string_view path) {
  if (!f.startup.longNames) return DosText(path);
  DosText out;
  if (!ok(f.machine.dos.longPathForm(path, out))) return DosText(path);
  if (out.size() > 253) out.resize(253);
  return out;
}

void MarkEntry(Filer&, int, int) {}
void UnmarkEntry(Filer&, int, int) {}
PStr<12> TakeFirstMark(Filer&) { return {}; }
void ClearMarks(Filer&, int) {}
void KeepMarkedOnly(Filer&, int) {}
std::vector<std::pair<int, PStr<12>>> MarkedNames(Filer&) { return {}; }
bool MarkListEmpty(Filer& f) { return f.marks.head.null(); }

}  // namespace kd
