#include "commands/exec/enter_command.h"

#include <string>

#include "commands/nav/drive_commands.h"
#include "model/paths.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "dir/load_window.h"
#include "model/listing_storage.h"
#include "messages/messages.h"

namespace kd {

namespace {

constexpr std::string_view kOwnEntry = "*.*";

// A directory whose full path would not fit a window path: DOS enters it,
// and the machine gives it a drive letter of its own; the window then
// shows it on that drive. Nothing changes when that is refused.
bool EnterDeepDirectory(Filer& f, std::string_view full) {
  DosError e = ChangeDosDirectory(f, full);
  if (!ok(e)) {
    ClearMessageArea(f);
    Beep(f);
    WriteLine(f.screen, e == DosError::PathTooLong ? tr("Path is too deep: no drive letter is free.")
                                            : tr("Can not enter the directory."));
    return false;
  }
  f.state().win(CurrentWindow(f)).path = ExpandPath(f, ".\\");
  ReportNewDrive(f);
  return true;
}

// The file branch: this filer has no command to run for a file, so the
// key only beeps.
void EnterFile(Filer& f, int) { Beep(f); }

}  // namespace

void EnterDirectory(Filer& f, int k) {
  Window w = CurrentWindow(f);
  MapListing(f);
  std::string name = Entry(f, w, k).name.str();
  std::string path = CurrentPath(f).str();
  // The cursor goes to ".." of a directory entered, and to the directory
  // left when going up or reading the same directory again.
  std::string target = "..";
  if (name == ".." || name == kOwnEntry) target = ExpandPath(f, path + ".");
  std::string full = ExpandPath(f, path + (name == kOwnEntry ? "." : name) + "\\");
  bool messageShown = false;
  if (FitsPath(full)) {
    f.state().win(w).path = full;
  } else {
    if (!EnterDeepDirectory(f, full)) return;
    messageShown = true;
  }
  ResetMask(f);
  // The automatic file information would write over the new-drive line;
  // a report of the load keeps the message area too.
  f.infoAreaFree = !messageShown;
  LoadWindow(f, w, target);
}

void EnterKeyCommand(Filer& f) {
  int k = CurrentEntryIndex(f);
  if (k < 1 || k > Count(f)) return;  // an empty listing: nothing under the cursor
  MapListing(f);
  std::uint8_t attributes = Entry(f, CurrentWindow(f), k).attr;
  if (attributes & attr::Directory) {
    EnterDirectory(f, k);
  } else if (!(attributes & attr::Volume)) {
    EnterFile(f, k);
  }
}

}  // namespace kd
