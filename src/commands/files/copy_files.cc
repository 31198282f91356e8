#include "commands/files/copy_files.h"

#include "commands/files/copy_engine.h"
#include "commands/files/file_operation.h"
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

// from: the current window's directory, to: the other's.
void CopyMarked(FileOperation& op, const std::string& from, const std::string& to, const EntrySnapshot& e) {
  if (NeverHandled(e)) return;
  if (e.name == "*.*") {
    CopyItem(op, from + "*.*", to);
    return;
  }
  CopyItem(op, from + e.name, to + e.name);
}

// s: the cursor entry's path; to: the other window's directory.
void CopyCursorEntry(FileOperation& op, const std::string& s, const std::string& to) {
  std::string name(FileNamePart(op.doubleByte(), s));
  if (name == "*.*") {
    CopyItem(op, s, to);
    return;
  }
  CopyItem(op, s, to + name);
}

// Both windows re-read with the cursor on the current window's cursor
// name; in the other window a copy beyond its first page shows on the
// next-to-last list row.
void ReloadAfterCopy(Filer& f) {
  Window other = OtherWindow(f.state());
  f.state().win(other).setCursorRow(std::uint16_t(ListRows(f.console, other) - 1));
  std::string cursorFile = CurrentFile(f.state()).str();
  LoadWindow(f.windowLoad(), kWindow1, cursorFile);
  LoadWindow(f.windowLoad(), kWindow2, cursorFile);
}

}  // namespace

void CopyFiles(Filer& f) {
  FileOperation op(f);
  std::string from = CurrentPath(f.state()).str(), to = OtherPath(f.state()).str();
  std::vector<EntrySnapshot> list = SnapshotEntries(f.listings(), CurrentWindow(f.state()));
  BeginProgress(op, ItemsOfCommand(from, list, CurrentEntryIndex(f.state(), f.listings())), ProgressOf::Copy);
  bool done = ForEachMarked(op, list, [&](const EntrySnapshot& e) { CopyMarked(op, from, to, e); });
  if (!done) CopyCursorEntry(op, CurrentFile(f.state()).str(), to);
  WriteFinished(op, "1 entry was not copied.", "%1 entries were not copied.");
  EndProgress(op);
  SwallowAbortKey(f.screen);
  ReloadAfterCopy(f);
}

}  // namespace kd
