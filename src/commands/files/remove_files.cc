#include "commands/files/remove_files.h"

#include "base/path.h"
#include "commands/files/file_ops.h"
#include "commands/files/operation_progress.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

constexpr std::uint8_t kChangeable = attr::AnyFile;

bool AgreesToRemoveReadOnly(Filer& f, const std::string& path) {
  NamedLine(f).path(path).text(Msg(" is readonly file. Choice remove or not ([y]/n)? ")).write();
  Answer answer = AskYesNo(f.screen);
  f.abortFlag = answer == Answer::Esc;
  return answer == Answer::Yes;
}

// The entry removed (a directory emptied first). Of its attributes only
// read-only stands in the way and is cleared first; hidden, system and
// archive go with the entry, so a removal that clears nothing makes no
// attribute call. An entry that stays gets its attributes back, and why
// holds the host's reason, read before anything else is asked of it.
bool RemoveOne(Filer& f, const std::string& path, const FindRecord& r, std::string& why) {
  Dos& dos = f.machine.dos;
  auto failed = [&] {
    why = dos.failureReason();
    return false;
  };
  if (r.link) return ok(dos.remove(path)) || failed();  // the link alone, never what it points to
  bool cleared = r.attr & attr::ReadOnly;
  if (cleared && !ok(dos.setAttributes(path, 0))) return failed();
  bool gone;
  if (r.attr & attr::Directory) {
    DeletePath(f, DeepForm(path + "\\") + "*.*");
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

void DeletePath(Filer& f, std::string_view path) {
  std::string dir(DirectoryPart(f.doubleByte(), path));
  FindState search;
  FindRecord r;
  DosError e = f.machine.dos.findFirst(path, attr::AnyEntry, search, r);
  if (SearchFailed(e)) return Unreadable(f, dir);
  for (; ok(e); e = f.machine.dos.findNext(search, r)) {
    if (Interrupted(f)) return;
    if (r.name == "." || r.name == "..") continue;
    std::string entry = dir + r.name.str();
    bool file = !(r.attr & attr::Directory) || r.link;
    if ((r.attr & attr::ReadOnly) && !r.link && !AgreesToRemoveReadOnly(f, entry)) {
      if (f.abortFlag) return;
      if (file) FileRemoved(f);
      continue;
    }
    // Named before it goes: its host name is read where it was.
    NamedLine name(f), gone(f), stays(f);
    name.path(entry);
    gone.text(Msg("deleted ")).parts(name).text(" ....");
    stays.text(Msg("can't delete ")).parts(name);
    if (std::string why; RemoveOne(f, entry, r, why)) {
      gone.report();
    } else {
      if (!why.empty()) stays.text(": ").hostText(why);
      stays.report();
      NotDone(f);
    }
    if (file) FileRemoved(f);
  }
}

namespace {

bool AgreesToTrashReadOnly(Filer& f, const std::string& path) {
  NamedLine(f).path(path).text(Msg(" is readonly file. Move it to the trash ([y]/n)? ")).write();
  Answer answer = AskYesNo(f.screen);
  f.abortFlag = answer == Answer::Esc;
  return answer == Answer::Yes;
}

// What path names (an entry, or every entry of a directory + "\*.*")
// moved to the trash whole, one line each. Where no trash can be made the
// entry stays, with a line that names it: it is never deleted instead.
void TrashPath(Filer& f, std::string_view path) {
  std::string dir(DirectoryPart(f.doubleByte(), path));
  FindState search;
  FindRecord r;
  for (DosError e = f.machine.dos.findFirst(path, attr::AnyEntry, search, r); ok(e);
       e = f.machine.dos.findNext(search, r)) {
    if (Interrupted(f)) return;
    if (r.name == "." || r.name == "..") continue;
    std::string entry = dir + r.name.str();
    if ((r.attr & attr::ReadOnly) && !r.link && !AgreesToTrashReadOnly(f, entry)) {
      if (f.abortFlag) return;
      continue;
    }
    // Named before it goes: its host name is read where it was.
    NamedLine name(f), gone(f), stays(f);
    name.path(entry);
    gone.text(Msg("to the trash ")).parts(name).text(" ....");
    stays.text(Msg("can't move to the trash ")).parts(name);
    if (ok(f.machine.dos.moveToTrash(entry))) {
      gone.report();
    } else {
      stays.report();
      NotDone(f);
    }
    FilesHandled(f, f.progress.itemFiles[entry]);
  }
}

bool AllFilesGo(Filer& f) {
  bool trash = f.settings.on(sw::RemoveToTrash);
  WriteText(f.screen, trash ? tr("All files will be moved to the trash. OK([y]/n)?")
                            : tr("All files will be removed. OK([y]/n)?"));
  Answer answer = AskYesNo(f.screen);
  f.abortFlag = answer == Answer::Esc;
  return answer == Answer::Yes;
}

void RemoveEntry(Filer& f, const EntrySnapshot& e) {
  std::string here = CurrentPath(f.state()).str();
  if (NeverHandled(e)) return;
  if (e.name != "*.*" && InsideOrSame(f.doubleByte(), OtherPath(f.state()).str(), here + e.name)) {
    NamedLine(f).path(here + e.name).text(Msg(" isn't able to remove.")).report();
    f.operationFailed = true;
    return;
  }
  if (e.name == "*.*" && !AllFilesGo(f)) return;
  if (f.settings.on(sw::RemoveToTrash))
    TrashPath(f, here + e.name);
  else
    DeletePath(f, here + e.name);
}

// The entry the cursor goes to, from the list as it was: the next one (the
// one before at the end), or the same one when something failed.
std::string NameAfterRemoval(Filer& f, const std::vector<EntrySnapshot>& list, int k) {
  if (f.operationFailed) return NameAt(list, k);
  return NameAt(list, k == int(list.size()) ? k - 1 : k + 1);
}

// The other window on the same directory: re-read with its own cursor rule.
void ReloadOtherWindow(Filer& f, const std::vector<EntrySnapshot>& list, bool sameCursor) {
  Window other = OtherWindow(f.state());
  int k2 = f.listingOf(other).top + f.state().win(other).cursorRow();
  std::string name = sameCursor              ? NameAt(list, k2 + 1)
                     : k2 < int(list.size()) ? NameAt(list, k2)
                                             : NameAt(list, k2 - 1);
  LoadWindow(f, other, OtherPath(f.state()).str() + name);
}

bool EnterDriveRoot(Filer& f) {
  if (ok(f.machine.dos.changeDir(CurrentPath(f.state()).str().substr(0, 3)))) return true;
  Beep(f.screen);
  Report(f.screen, tr("Drive is not ready."));
  f.operationFailed = true;
  f.abortFlag = true;
  return false;
}

}  // namespace

void RemoveFiles(Filer& f) {
  BeginFileCommand(f);
  EnterDriveRoot(f);
  std::vector<EntrySnapshot> list = SnapshotEntries(f, CurrentWindow(f.state()));
  int k = CurrentEntryIndex(f.state(), f.listings());
  bool sameCursor = CurrentFile(f.state()).str() == f.state().win(OtherWindow(f.state())).cursorFile.str();
  if (!f.abortFlag) BeginProgress(f, ItemsOfCommand(f, list, k), ProgressOf::Removal);
  bool done = ForEachMarked(f, list, [&](const EntrySnapshot& e) { RemoveEntry(f, e); });
  if (!done && k >= 1 && k <= int(list.size())) RemoveEntry(f, list[std::size_t(k - 1)]);
  WriteFinished(f, "1 entry was not removed.", "%1 entries were not removed.");
  EndProgress(f);
  SwallowAbortKey(f.screen);
  std::string name = NameAfterRemoval(f, list, k);
  if (CurrentPath(f.state()).str() == OtherPath(f.state()).str()) ReloadOtherWindow(f, list, sameCursor);
  LoadWindow(f, CurrentWindow(f.state()), CurrentPath(f.state()).str() + name);
}

}  // namespace kd
