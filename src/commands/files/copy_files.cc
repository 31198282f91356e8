#include "commands/files/copy_files.h"

#include "commands/files/copy_engine.h"
#include "commands/files/file_ops.h"
#include "commands/files/operation_progress.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

void CopyMarked(Filer& f, const EntrySnapshot& e) {
  std::string from = CurrentPath(f.state()).str(), to = OtherPath(f.state()).str();
  bool copied = false;
  if (NeverHandled(e)) return;
  if (e.name == "*.*") return CopyItem(f, from + "*.*", to, copied);
  CopyItem(f, from + e.name, to + e.name, copied);
}

void CopyCursorEntry(Filer& f) {
  std::string s = CurrentFile(f.state()).str();
  bool copied = false;
  std::string name(FileNamePart(f.doubleByte(), s));
  if (name == "*.*") return CopyItem(f, s, OtherPath(f.state()).str(), copied);
  CopyItem(f, s, OtherPath(f.state()).str() + name, copied);
}

}  // namespace

// Both windows re-read with the cursor on the current window's cursor
// name; in the other window a copy beyond its first page shows on the
// next-to-last list row.
void ReloadAfterCopy(Filer& f) {
  Window other = OtherWindow(f.state());
  f.state().win(other).setCursorRow(std::uint16_t(ListRows(f.console, other) - 1));
  std::string cursorFile = CurrentFile(f.state()).str();
  LoadWindow(f, kWindow1, cursorFile);
  LoadWindow(f, kWindow2, cursorFile);
}

void CopyFiles(Filer& f) {
  BeginFileCommand(f);
  std::vector<EntrySnapshot> list = SnapshotEntries(f, CurrentWindow(f.state()));
  BeginProgress(f, ItemsOfCommand(f, list, CurrentEntryIndex(f.state(), f.listings())), ProgressOf::Copy);
  bool done = ForEachMarked(f, list, [&](const EntrySnapshot& e) { CopyMarked(f, e); });
  if (!done) CopyCursorEntry(f);
  WriteFinished(f, "1 entry was not copied.", "%1 entries were not copied.");
  EndProgress(f);
  SwallowAbortKey(f.screen);
  ReloadAfterCopy(f);
}

}  // namespace kd
