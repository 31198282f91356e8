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

void CannotRename(Console& screen) { WriteLine(screen, tr("Can not rename.")); }

// The block rename in the window's directory (the working directory):
// plain files only, "?" keeps the old character.
bool RenameByName(Dos& dos, std::string_view oldName, std::string newName) {
  UpperCaseInPlace(newName, dos.codePage() == 932);
  return !newName.empty() && ok(dos.renameBlock(oldName, newName));
}

// The name the block rename gives oldName (an 8.3 name): each "?" of the
// pattern keeps the old character at its place, "*" fills its field with
// "?"; both as 8 and 3 blank-padded characters.
std::string BlockRenamed(std::string_view oldName, std::string_view pattern) {
  auto fields = [](std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view parts[2] = {name.substr(0, dot),
                                 dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1)};
    std::string out;
    for (int i = 0; i < 2; ++i) {
      std::string field(i == 0 ? 8 : 3, ' ');
      for (std::size_t k = 0; k < field.size() && k < parts[i].size(); ++k) {
        if (parts[i][k] == '*') {
          for (std::size_t j = k; j < field.size(); ++j) field[j] = '?';
          break;
        }
        field[k] = parts[i][k];
      }
      out += field;
    }
    return out;
  };
  std::string from = fields(oldName), to = fields(pattern);
  for (std::size_t i = 0; i < to.size(); ++i)
    if (to[i] == '?') to[i] = from[i];
  auto trimmed = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::string base = trimmed(to.substr(0, 8)), ext = trimmed(to.substr(8));
  return ext.empty() ? base : base + "." + ext;
}

// The 8.3 name a path has now, for the cursor.
std::string ShortName(Dos& dos, std::string_view path) {
  FindState search;
  FindRecord r;
  if (!ok(dos.findFirst(path, attr::AnyEntry, search, r)))
    return std::string(FileNamePart(dos.codePage() == 932, path));
  return r.name.str();
}

void RenameByPath(Filer& f, const std::string& from, const std::string& oldName) {
  const std::string shown = LongPathForm(f.machine.dos, f.startup.longNames, from);
  std::string text = shown;
  int nameAt = int(DirectoryPart(f.doubleByte(), text).size()) + 1;
  if (!LineInput(f.screens(), f.state(), text, 255, nameAt)) return;
  // The text as it was names the entry as it is: nothing to rename. (A
  // name the code page cannot hold is shown by its alias, which must never
  // become its host name unasked.)
  if (text == shown)
    return LoadWindow(f.windowLoad(), CurrentWindow(f.state()), CurrentFile(f.state()).str());
  std::string typed = f.startup.longNames ? text : ExpandPath(f.machine.dos, text, f.doubleByte());
  std::string dir = CurrentPath(f.state()).str();
  // A name with "?" in the same directory: the block rename does it.
  if (HasWildcards(FileNamePart(f.doubleByte(), typed)) &&
      SameText(ExpandPath(f.machine.dos, std::string(DirectoryPart(f.doubleByte(), typed)), f.doubleByte()),
               dir)) {
    std::string pattern(FileNamePart(f.doubleByte(), typed));
    if (!RenameByName(f.machine.dos, oldName, pattern)) return CannotRename(f.screen);
    UpperCaseInPlace(pattern, f.doubleByte());
    std::string renamed = dir + BlockRenamed(oldName, pattern);  // the cursor goes to the new name
    f.state().win(CurrentWindow(f.state())).cursorFile = renamed;
    return LoadWindow(f.windowLoad(), CurrentWindow(f.state()), renamed);
  }
  Dos& dos = f.machine.dos;
  if (HasWildcards(typed) || !ok(f.startup.longNames ? dos.longRename(from, typed) : dos.rename(from, typed)))
    return CannotRename(f.screen);
  std::string full = ExpandPath(f.machine.dos, typed, f.doubleByte());
  std::string fullName = dir + ShortName(f.machine.dos, full);
  f.state().win(CurrentWindow(f.state())).cursorFile = fullName;
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()), fullName);
}

void RenameNameOnly(Filer& f, const std::string& oldName) {
  std::string text = oldName;
  if (!LineInput(f.screens(), f.state(), text, 12, 1)) return;
  UpperCaseInPlace(text, f.doubleByte());
  if (!RenameByName(f.machine.dos, oldName, text)) return CannotRename(f.screen);
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()),
             CurrentPath(f.state()).str() + BlockRenamed(oldName, text));
}

}  // namespace

void RenameFiles(Filer& f) {
  std::string from = CurrentFile(f.state()).str();
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
  std::string dir = CurrentPath(f.state()).str();
  f.machine.dos.changeDir(dir.size() > 3 ? WithoutBackslash(f.doubleByte(), dir) : dir);
  WriteLine(f.screen, tr("Rename ---"));
  WriteText(f.screen, tr("newname : "));
  std::vector<EntrySnapshot> list = SnapshotEntries(f.listings(), CurrentWindow(f.state()));
  int k = CurrentEntryIndex(f.state(), f.listings());
  const EntrySnapshot* e = k >= 1 && k <= int(list.size()) ? &list[std::size_t(k - 1)] : nullptr;
  if (!e || e->name == ".." || e->name == "*.*") {
    WriteLine(f.screen);
    return CannotRename(f.screen);
  }
  bool pathMode = (e->attr & (attr::Directory | attr::Volume)) || f.startup.longNames;
  if (pathMode) return RenameByPath(f, from, e->name);
  RenameNameOnly(f, e->name);
}

}  // namespace kd
