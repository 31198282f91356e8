#include "commands/files/rename_files.h"

#include "base/text.h"
#include "commands/files/file_ops.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/paths.h"

namespace kd {

namespace {

void CannotRename(Filer& f) { WriteLine(f.screen, tr("Can not rename.")); }

// The block rename in the window's directory (the working directory):
// plain files only, "?" keeps the old character.
bool RenameByName(Filer& f, std::string_view oldName, std::string newName) {
  UpperCaseInPlace(newName, f.doubleByte());
  return !newName.empty() && ok(f.machine.dos.renameBlock(oldName, newName));
}

// The 8.3 name a path has now, for the cursor.
std::string ShortName(Filer& f, std::string_view path) {
  FindState search;
  FindRecord r;
  if (!ok(f.machine.dos.findFirst(path, attr::AnyEntry, search, r)))
    return std::string(FileNamePart(f, path));
  return r.name.str();
}

void RenameByPath(Filer& f, const std::string& from, const std::string& oldName) {
  std::string text = LongPathForm(f, from);
  int nameAt = int(DirectoryPart(f, text).size()) + 1;
  LineInput(f, text, 255, nameAt);
  if (f.abortFlag) return;
  std::string typed = f.startup.longNames ? text : ExpandPath(f, text);
  std::string dir = CurrentPath(f).str();
  // A name with "?" in the same directory: the block rename does it.
  if (HasWildcards(FileNamePart(f, typed)) &&
      SameText(ExpandPath(f, std::string(DirectoryPart(f, typed))), dir)) {
    if (!RenameByName(f, oldName, std::string(FileNamePart(f, typed)))) return CannotRename(f);
    return LoadWindow(f, CurrentWindow(f), CurrentFile(f).str());
  }
  Dos& dos = f.machine.dos;
  if (HasWildcards(typed) || !ok(f.startup.longNames ? dos.longRename(from, typed) : dos.rename(from, typed)))
    return CannotRename(f);
  std::string full = ExpandPath(f, typed);
  std::string fullName = dir + ShortName(f, full);
  f.state().win(CurrentWindow(f)).cursorFile = fullName;
  LoadWindow(f, CurrentWindow(f), fullName);
}

void RenameNameOnly(Filer& f, const std::string& oldName) {
  std::string text = oldName;
  LineInput(f, text, 12, 1);
  if (f.abortFlag) return;
  UpperCaseInPlace(text, f.doubleByte());
  if (!RenameByName(f, oldName, text)) return CannotRename(f);
  LoadWindow(f, CurrentWindow(f), CurrentPath(f).str() + text);
}

}  // namespace

void RenameFiles(Filer& f) {
  std::string from = CurrentFile(f).str();
  OpenMessageArea(f);
  ClearMessageArea(f);
  std::string dir = CurrentPath(f).str();
  f.machine.dos.changeDir(dir.size() > 3 ? WithoutBackslash(f, dir) : dir);
  WriteLine(f.screen, tr("Rename ---"));
  WriteText(f.screen, tr("newname : "));
  std::vector<EntrySnapshot> list = SnapshotEntries(f, CurrentWindow(f));
  int k = CurrentEntryIndex(f);
  const EntrySnapshot* e = k >= 1 && k <= int(list.size()) ? &list[std::size_t(k - 1)] : nullptr;
  if (!e || e->name == ".." || e->name == "*.*") {
    WriteLine(f.screen);
    return CannotRename(f);
  }
  bool pathMode = (e->attr & (attr::Directory | attr::Volume)) || f.startup.longNames;
  if (pathMode) return RenameByPath(f, from, e->name);
  RenameNameOnly(f, e->name);
}

}  // namespace kd
