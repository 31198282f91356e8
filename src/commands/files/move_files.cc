#include "commands/files/move_files.h"

#include "base/path.h"
#include "commands/files/copy_engine.h"
#include "commands/files/file_operation.h"
#include "commands/files/file_ops.h"
#include "commands/files/operation_progress.h"
#include "commands/files/remove_files.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/settings.h"

namespace kd {

namespace {

bool LookUp(FileOperation& op, std::string_view path, FindRecord& out) {
  FindState search;
  return ok(op.machine.dos.findFirst(path, attr::AnyEntry, search, out));
}

// The files of one directory moved into another: renamed while the two
// lie on one file system, else each copied and deleted (once a rename
// found them on two, no other file of theirs is tried).
struct MovePair {
  bool renames = true;
};

// found: the source's record when the caller's search just gave it.
void MoveItem(FileOperation& op, const std::string& source, const std::string& destination, MovePair& pair,
              const FindRecord* found = nullptr);

// The entry keeps its exact host name where it goes.
DosError RenameInPlace(FileOperation& op, const std::string& source, const std::string& destination) {
  Dos& dos = op.machine.dos;
  if (!op.startup.longNames) return dos.rename(source, destination);
  if (!SameText(FileNamePart(op.doubleByte(), source), FileNamePart(op.doubleByte(), destination)))
    return dos.longRename(source, destination);
  return dos.renameNamed(source, DirectoryPart(op.doubleByte(), destination), source, false);
}

// found: the source's record, from the search that gave its name.
void MoveFile(FileOperation& op, const std::string& source, const std::string& destination,
              const FindRecord& found, MovePair& pair) {
  std::int64_t size = found.link ? 0 : found.size;
  // The calls that move one file share one look at the directory watch.
  Dos::OneLook look(op.machine.dos);
  NamedLine line(op);
  if (HostNamesShown(op.settings, op.startup.longNames)) line.text(Msg("move ")).path(source).text(" ---> ");
  DosError renamed = pair.renames ? RenameInPlace(op, source, destination) : DosError::NotSameDevice;
  if (renamed == DosError::NotSameDevice) pair.renames = false;
  if (ok(renamed)) {
    if (!HostNamesShown(op.settings, op.startup.longNames))
      Report(op.screen, Msg("move ") + Shown(op, source) + " ---> " + Shown(op, destination) + " ....");
    else
      line.path(destination).text(" ....").report();
    FileHandled(op, size);
    return;
  }
  if (CopyItem(op, source, destination, &found) && !op.aborted) DeleteMovedFile(op, source);
}

void MoveDirectory(FileOperation& op, const std::string& source, const std::string& destination,
                   std::uint8_t attrs) {
  // The kernel's news of the tree's directories is read after each change
  // the move makes, and at most every millisecond besides.
  Dos::OneLook look(op.machine.dos);
  TargetDirectory made;
  if (!MakeTargetDirectory(op, DirectoryPart(op.doubleByte(), destination), source, attrs, made)) return;
  // Below the DOS limit both sides are named in their deep form.
  std::string from = DeepForm(source + "\\"), to = DeepForm(made.path + "\\");
  Walk walk(op.machine.dos);
  FindRecord r;
  MovePair pair;
  DosError e = walk.first(from + "*.*", attr::AnyEntry | attr::NoDotEntries, r);
  if (SearchFailed(e)) Unreadable(op, from);
  for (; ok(e); e = walk.next(r)) {
    if (r.name == "." || r.name == "..") continue;
    if (pair.renames || ((r.attr & attr::Directory) && !r.link)) {
      MoveItem(op, from + r.name.str(), to + r.name.str(), pair, &r);
      continue;
    }
    // Once the files are known to be copied, the next one is copied ahead
    // while this one is copied and its source goes.
    Dos::OneLook look(op.machine.dos);  // the next file's ask looks at the same two directories
    AskNextAhead(op, walk, r, from, to);
    MoveItem(op, from + r.name.str(), to + r.name.str(), pair, &r);
  }
  FinishTargetDirectory(op.machine.dos, made, attrs);
  op.machine.dos.removeDir(source);  // goes only when it has become empty
}

void MoveItem(FileOperation& op, const std::string& source, const std::string& destination, MovePair& pair,
              const FindRecord* found) {
  FindRecord r;
  if (found) {
    r = *found;
  } else if (!LookUp(op, source, r)) {
    Report(op.screen, Msg("Source file or directory doesn't exist."));
    NotDone(op);
    return;
  }
  if ((r.attr & attr::Directory) && !r.link) return MoveDirectory(op, source, destination, r.attr);
  MoveFile(op, source, destination, r, pair);
}

// The directory's own entry: each file the copy mask selects, one by one;
// its subdirectories stay.
void MoveAllFiles(FileOperation& op, const std::string& source, const std::string& destination) {
  std::string dir(DirectoryPart(op.doubleByte(), source));
  std::vector<std::string> names;
  FindState search;
  FindRecord r;
  for (DosError e = op.machine.dos.findFirst(source, op.settings.number(num::CopyAttributes), search, r);
       ok(e); e = op.machine.dos.findNext(search, r))
    names.push_back(r.name.str());
  MovePair pair;
  for (const std::string& name : names) {
    if (Interrupted(op)) return;
    MoveItem(op, dir + name, destination + "\\" + name, pair);
  }
}

void MoveEntry(FileOperation& op, const std::string& name, const std::string& source,
               const std::string& destination) {
  bool all = name == "*.*";
  std::string from = all ? WithoutBackslash(op.doubleByte(), DirectoryPart(op.doubleByte(), source)) : source;
  if (InsideOrSame(op.doubleByte(), destination, from) || SameFile(op.machine.dos, destination, from) ||
      LeadsIntoSource(op.machine.dos, destination, from)) {
    NamedLine(op).text(Msg("skip ")).path(source).text(" ....").report();
    return;
  }
  if (all) return MoveAllFiles(op, source, destination);
  MovePair pair;
  MoveItem(op, source, destination, pair);
}

// Where the entry name goes in the other window's directory.
std::string DestinationFor(const FileOperation& op, const std::string& other, std::string_view name) {
  return name == "*.*" ? WithoutBackslash(op.doubleByte(), other) : other + std::string(name);
}

// A move to another file system copies the data: its whole progress is
// shown. On one file system each entry is only renamed.
bool CopiesTheData(Dos& dos, const std::string& here, const std::string& other) {
  bool same = true;
  return ok(dos.sameFileSystem(here + ".", other + ".", same)) && !same;
}

}  // namespace

void MoveFiles(Filer& f) {
  FileOperation op(f);
  std::vector<EntrySnapshot> list = SnapshotEntries(f.listings(), CurrentWindow(f.state()));
  int k = CurrentEntryIndex(f.state(), f.listings());
  std::string here = CurrentPath(f.state()).str(), there = OtherPath(f.state()).str();
  NoteHostNames(op.machine.dos, here, list);
  if (CopiesTheData(f.machine.dos, here, there))
    BeginProgress(op, ItemsOfCommand(here, list, k), ProgressOf::Copy);
  bool done = ForEachMarked(op, list, [&](const EntrySnapshot& marked) {
    EntrySnapshot e = NamedNow(op.machine.dos, here, marked);
    if (!NeverHandled(e)) MoveEntry(op, e.name, here + e.name, DestinationFor(op, there, e.name));
  });
  if (!done && k >= 1 && k <= int(list.size()) && !NeverHandled(list[std::size_t(k - 1)])) {
    std::string s = CurrentFile(f.state()).str();
    MoveEntry(op, std::string(FileNamePart(f.doubleByte(), s)), s,
              DestinationFor(op, there, FileNamePart(f.doubleByte(), s)));
  }
  WriteFinished(op, "1 entry was not moved.", "%1 entries were not moved.");
  EndProgress(op);
  SwallowAbortKey(f.screen);
  std::string next = NameAt(list, k == int(list.size()) ? k - 1 : k + 1);
  Window other = OtherWindow(f.state());
  f.state().win(other).setCursorRow(std::uint16_t(ListRows(f.console, other) - 1));
  LoadWindow(f.windowLoad(), other, CurrentFile(f.state()).str());
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()), CurrentPath(f.state()).str() + next);
}

}  // namespace kd
