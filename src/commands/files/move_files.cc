#include "commands/files/move_files.h"

#include "base/path.h"
#include "commands/files/copy_engine.h"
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

bool LookUp(Filer& f, std::string_view path, FindRecord& out) {
  FindState search;
  return ok(f.machine.dos.findFirst(path, attr::AnyEntry, search, out));
}

void MoveItem(Filer& f, const std::string& source, const std::string& destination);

// The entry keeps its exact host name where it goes.
bool RenameInPlace(Filer& f, const std::string& source, const std::string& destination) {
  Dos& dos = f.machine.dos;
  if (!f.startup.longNames) return ok(dos.rename(source, destination));
  if (!SameText(FileNamePart(f.doubleByte(), source), FileNamePart(f.doubleByte(), destination)))
    return ok(dos.longRename(source, destination));
  return ok(dos.renameNamed(source, DirectoryPart(f.doubleByte(), destination), source, false));
}

void MoveFile(Filer& f, const std::string& source, const std::string& destination, std::int64_t size) {
  NamedLine line(f);
  if (HostNamesShown(f.settings, f.startup.longNames)) line.text(Msg("move ")).path(source).text(" ---> ");
  if (RenameInPlace(f, source, destination)) {
    if (!HostNamesShown(f.settings, f.startup.longNames))
      Report(f.screen, Msg("move ") + Shown(f, source) + " ---> " + Shown(f, destination) + " ....");
    else
      line.path(destination).text(" ....").report();
    FileHandled(f, size);
    return;
  }
  bool copied = false;
  CopyItem(f, source, destination, copied);
  if (!f.abortFlag && copied && !f.operationFailed) DeletePath(f, source);
}

void MoveDirectory(Filer& f, const std::string& source, const std::string& destination, std::uint8_t attrs) {
  TargetDirectory made;
  if (!MakeTargetDirectory(f, DirectoryPart(f.doubleByte(), destination), source, attrs, made)) return;
  // Below the DOS limit both sides are named in their deep form.
  std::string from = DeepForm(source + "\\"), to = DeepForm(made.path + "\\");
  FindState search;
  FindRecord r;
  DosError e = f.machine.dos.findFirst(from + "*.*", attr::AnyEntry, search, r);
  if (SearchFailed(e)) Unreadable(f, from);
  for (; ok(e); e = f.machine.dos.findNext(search, r)) {
    if (r.name == "." || r.name == "..") continue;
    MoveItem(f, from + r.name.str(), to + r.name.str());
  }
  FinishTargetDirectory(f, made, attrs);
  f.machine.dos.removeDir(source);  // goes only when it has become empty
}

void MoveItem(Filer& f, const std::string& source, const std::string& destination) {
  FindRecord r;
  if (!LookUp(f, source, r)) {
    Report(f.screen, Msg("Source file or directory doesn't exist."));
    NotDone(f);
    return;
  }
  if ((r.attr & attr::Directory) && !r.link) return MoveDirectory(f, source, destination, r.attr);
  MoveFile(f, source, destination, r.link ? 0 : r.size);
}

// The directory's own entry: each file the copy mask selects, one by one;
// its subdirectories stay.
void MoveAllFiles(Filer& f, const std::string& source, const std::string& destination) {
  std::string dir(DirectoryPart(f.doubleByte(), source));
  std::vector<std::string> names;
  FindState search;
  FindRecord r;
  for (DosError e = f.machine.dos.findFirst(source, f.settings.number(num::CopyAttributes), search, r); ok(e);
       e = f.machine.dos.findNext(search, r))
    names.push_back(r.name.str());
  for (const std::string& name : names) {
    if (Interrupted(f)) return;
    MoveItem(f, dir + name, destination + "\\" + name);
  }
}

void MoveEntry(Filer& f, const std::string& name, const std::string& source, const std::string& destination) {
  bool all = name == "*.*";
  std::string from = all ? WithoutBackslash(f.doubleByte(), DirectoryPart(f.doubleByte(), source)) : source;
  if (InsideOrSame(f.doubleByte(), destination, from) || SameFile(f.machine.dos, destination, from) ||
      LeadsIntoSource(f.machine.dos, destination, from)) {
    NamedLine(f).text(Msg("skip ")).path(source).text(" ....").report();
    return;
  }
  if (all) return MoveAllFiles(f, source, destination);
  MoveItem(f, source, destination);
}

std::string DestinationFor(Filer& f, std::string_view name) {
  std::string other = OtherPath(f.state()).str();
  return name == "*.*" ? WithoutBackslash(f.doubleByte(), other) : other + std::string(name);
}

}  // namespace

// A move to another file system copies the data: its whole progress is
// shown. On one file system each entry is only renamed.
bool CopiesTheData(Filer& f) {
  bool same = true;
  return ok(f.machine.dos.sameFileSystem(CurrentPath(f.state()).str() + ".", OtherPath(f.state()).str() + ".",
                                         same)) &&
         !same;
}

void MoveFiles(Filer& f) {
  BeginFileCommand(f);
  std::vector<EntrySnapshot> list = SnapshotEntries(f, CurrentWindow(f.state()));
  int k = CurrentEntryIndex(f.state(), f.listings());
  if (CopiesTheData(f)) BeginProgress(f, ItemsOfCommand(f, list, k), ProgressOf::Copy);
  bool done = ForEachMarked(f, list, [&](const EntrySnapshot& e) {
    if (!NeverHandled(e))
      MoveEntry(f, e.name, CurrentPath(f.state()).str() + e.name, DestinationFor(f, e.name));
  });
  if (!done && k >= 1 && k <= int(list.size()) && !NeverHandled(list[std::size_t(k - 1)])) {
    std::string s = CurrentFile(f.state()).str();
    MoveEntry(f, std::string(FileNamePart(f.doubleByte(), s)), s,
              DestinationFor(f, FileNamePart(f.doubleByte(), s)));
  }
  WriteFinished(f, "1 entry was not moved.", "%1 entries were not moved.");
  EndProgress(f);
  SwallowAbortKey(f.screen);
  std::string next = NameAt(list, k == int(list.size()) ? k - 1 : k + 1);
  Window other = OtherWindow(f.state());
  f.state().win(other).setCursorRow(std::uint16_t(ListRows(f.console, other) - 1));
  LoadWindow(f, other, CurrentFile(f.state()).str());
  LoadWindow(f, CurrentWindow(f.state()), CurrentPath(f.state()).str() + next);
}

}  // namespace kd
