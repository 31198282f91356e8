#include "commands/files/remove_files.h"

#include "base/path.h"
#include "commands/files/file_operation.h"
#include "commands/files/file_ops.h"
#include "commands/files/operation_progress.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

constexpr std::uint8_t kChangeable = attr::AnyFile;

bool AgreesToRemoveReadOnly(FileOperation& op, const std::string& path) {
  NamedLine(op).path(path).text(Msg(" is readonly file. Choice remove or not ([y]/n)? ")).write();
  return op.askYesNo();
}

// The entry removed (a directory emptied first). Of its attributes only
// read-only stands in the way and is cleared first; hidden, system and
// archive go with the entry, so a removal that clears nothing makes no
// attribute call. An entry that stays gets its attributes back, and why
// holds the host's reason, read before anything else is asked of it.
bool RemoveOne(FileOperation& op, const std::string& path, const FindRecord& r, std::string& why) {
  Dos& dos = op.machine.dos;
  auto failed = [&] {
    why = dos.failureReason();
    return false;
  };
  if (r.link) return ok(dos.remove(path)) || failed();  // the link alone, never what it points to
  bool cleared = r.attr & attr::ReadOnly;
  if (cleared && !ok(dos.setAttributes(path, 0))) return failed();
  bool gone;
  if (r.attr & attr::Directory) {
    DeletePath(op, DeepForm(path + "\\") + "*.*");
    gone = ok(dos.removeDir(path));
  } else {
    gone = ok(cleared ? dos.remove(path) : dos.removeFound(path, r));
  }
  if (gone) return true;
  failed();
  if (cleared) dos.setAttributes(path, std::uint8_t(r.attr & kChangeable));
  return false;
}

}  // namespace

namespace {

// stored: Unread where the entries' hidden, system and archive bits are
// read only for one that is read-only (they are given back to it when it
// stays); a removal needs no more of the others than their mode.
void DeleteEntries(FileOperation& op, std::string_view path, Dos::StoredBits stored) {
  std::string dir(DirectoryPart(op.doubleByte(), path));
  FindState search;
  FindRecord r;
  constexpr std::uint16_t kEvery = attr::AnyEntry | attr::NoDotEntries;
  DosError e = op.machine.dos.findFirst(path, kEvery, search, r, stored);
  if (SearchFailed(e)) return Unreadable(op, dir);
  for (; ok(e); e = op.machine.dos.findNext(search, r)) {
    if (Interrupted(op)) return;
    if (r.name == "." || r.name == "..") continue;
    std::string entry = dir + r.name.str();
    if (stored != Dos::StoredBits::Read && (r.attr & attr::ReadOnly) && !r.link) {
      FindState one;
      FindRecord whole;
      if (ok(op.machine.dos.findFirst(entry, kEvery, one, whole))) r = whole;
    }
    bool file = !(r.attr & attr::Directory) || r.link;
    if ((r.attr & attr::ReadOnly) && !r.link && !AgreesToRemoveReadOnly(op, entry)) {
      if (op.aborted) return;
      if (file) FileRemoved(op);
      continue;
    }
    // Named before it goes: its host name is read where it was.
    NamedLine name(op), gone(op), stays(op);
    name.path(entry);
    gone.text(Msg("deleted ")).parts(name).text(" ....");
    stays.text(Msg("can't delete ")).parts(name);
    if (std::string why; RemoveOne(op, entry, r, why)) {
      gone.report();
    } else {
      if (!why.empty()) stays.text(": ").hostText(why);
      stays.report();
      NotDone(op);
    }
    if (file) FileRemoved(op);
  }
}

}  // namespace

void DeletePath(FileOperation& op, std::string_view path) { DeleteEntries(op, path, Dos::StoredBits::Read); }

void DeleteMovedFile(FileOperation& op, std::string_view path) {
  DeleteEntries(op, path, Dos::StoredBits::Unread);
}

namespace {

bool AgreesToTrashReadOnly(FileOperation& op, const std::string& path) {
  NamedLine(op).path(path).text(Msg(" is readonly file. Move it to the trash ([y]/n)? ")).write();
  return op.askYesNo();
}

// What path names (an entry, or every entry of a directory + "\*.*")
// moved to the trash whole, one line each. Where no trash can be made the
// entry stays, with a line that names it: it is never deleted instead.
void TrashPath(FileOperation& op, std::string_view path) {
  std::string dir(DirectoryPart(op.doubleByte(), path));
  FindState search;
  FindRecord r;
  for (DosError e = op.machine.dos.findFirst(path, attr::AnyEntry | attr::NoDotEntries, search, r); ok(e);
       e = op.machine.dos.findNext(search, r)) {
    if (Interrupted(op)) return;
    if (r.name == "." || r.name == "..") continue;
    std::string entry = dir + r.name.str();
    if ((r.attr & attr::ReadOnly) && !r.link && !AgreesToTrashReadOnly(op, entry)) {
      if (op.aborted) return;
      continue;
    }
    // Named before it goes: its host name is read where it was.
    NamedLine name(op), gone(op), stays(op);
    name.path(entry);
    gone.text(Msg("to the trash ")).parts(name).text(" ....");
    stays.text(Msg("can't move to the trash ")).parts(name);
    if (ok(op.machine.dos.moveToTrash(entry))) {
      gone.report();
    } else {
      stays.report();
      NotDone(op);
    }
    FilesHandled(op, op.progress.itemFiles[entry]);
  }
}

bool AllFilesGo(FileOperation& op) {
  bool trash = op.settings.on(sw::RemoveToTrash);
  WriteText(op.screen, trash ? tr("All files will be moved to the trash. OK([y]/n)?")
                             : tr("All files will be removed. OK([y]/n)?"));
  return op.askYesNo();
}

// An entry of here, the current window's directory; there is the other's.
void RemoveEntry(FileOperation& op, const std::string& here, const std::string& there,
                 const EntrySnapshot& e) {
  if (NeverHandled(e)) return;
  if (e.name != "*.*" && InsideOrSame(op.doubleByte(), there, here + e.name)) {
    NamedLine(op).path(here + e.name).text(Msg(" isn't able to remove.")).report();
    op.anyFailed = true;
    return;
  }
  if (e.name == "*.*" && !AllFilesGo(op)) return;
  if (op.settings.on(sw::RemoveToTrash))
    TrashPath(op, here + e.name);
  else
    DeletePath(op, here + e.name);
}

// The entry the cursor goes to, from the list as it was: the next one (the
// one before at the end), or the same one when something failed.
std::string NameAfterRemoval(bool anyFailed, const std::vector<EntrySnapshot>& list, int k) {
  if (anyFailed) return NameAt(list, k);
  return NameAt(list, k == int(list.size()) ? k - 1 : k + 1);
}

// The other window on the same directory: re-read with its own cursor rule.
void ReloadOtherWindow(Filer& f, const std::vector<EntrySnapshot>& list, bool sameCursor) {
  Window other = OtherWindow(f.state());
  int k2 = f.listingOf(other).top + f.state().win(other).cursorRow();
  std::string name = sameCursor              ? NameAt(list, k2 + 1)
                     : k2 < int(list.size()) ? NameAt(list, k2)
                                             : NameAt(list, k2 - 1);
  LoadWindow(f.windowLoad(), other, OtherPath(f.state()).str() + name);
}

// The removal works from the drive's root; without it nothing is done.
void EnterDriveRoot(FileOperation& op, const std::string& here) {
  if (ok(op.machine.dos.changeDir(here.substr(0, 3)))) return;
  Beep(op.screen);
  Report(op.screen, tr("Drive is not ready."));
  op.anyFailed = true;
  op.aborted = true;
}

}  // namespace

void RemoveFiles(Filer& f) {
  FileOperation op(f);
  std::string here = CurrentPath(f.state()).str(), there = OtherPath(f.state()).str();
  EnterDriveRoot(op, here);
  std::vector<EntrySnapshot> list = SnapshotEntries(f.listings(), CurrentWindow(f.state()));
  NoteHostNames(op.machine.dos, here, list);
  int k = CurrentEntryIndex(f.state(), f.listings());
  bool sameCursor = CurrentFile(f.state()).str() == f.state().win(OtherWindow(f.state())).cursorFile.str();
  if (!op.aborted) BeginProgress(op, ItemsOfCommand(here, list, k), ProgressOf::Removal);
  bool done = ForEachMarked(op, list, [&](const EntrySnapshot& e) {
    RemoveEntry(op, here, there, NamedNow(op.machine.dos, here, e));
  });
  if (!done && k >= 1 && k <= int(list.size())) RemoveEntry(op, here, there, list[std::size_t(k - 1)]);
  WriteFinished(op, "1 entry was not removed.", "%1 entries were not removed.");
  EndProgress(op);
  SwallowAbortKey(f.screen);
  std::string name = NameAfterRemoval(op.anyFailed, list, k);
  if (CurrentPath(f.state()).str() == OtherPath(f.state()).str()) ReloadOtherWindow(f, list, sameCursor);
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()), CurrentPath(f.state()).str() + name);
}

}  // namespace kd
