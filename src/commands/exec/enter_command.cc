#include "commands/exec/enter_command.h"

#include <string>

#include "base/dos_names.h"
#include "commands/exec/command_line.h"
#include "commands/nav/drive_commands.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr std::string_view kOwnEntry = "*.*";

// The first association whose extension is the file's, or ".*"; none: 0.
int AssociationFor(const ConfigTables& tables, std::string_view name) {
  std::string ext = SplitName(name).extension;
  for (int row = 1; row <= kAssociations; ++row) {
    std::string_view mask = tables.association(row).mask.view();
    if (mask == ext || mask == ".*") return row;
  }
  return 0;
}

// The file branch: the associated command runs; the windows are read again
// whether one ran or not.
void EnterFile(Filer& f, int k) {
  Window w = CurrentWindow(f.state());
  MapListing(f.storage, f.machine.ems);
  CommandOutcome outcome;
  if (int row = AssociationFor(f.tables, Entry(f.listings(), w, k).name.view())) {
    const Association& a = f.tables.association(row);
    f.state().waitKeyFlag = a.wait;
    if (a.nextEntry && k < Count(f.state(), f.listings())) {
      MapListing(f.storage, f.machine.ems);
      f.state().win(w).cursorFile = CurrentPath(f.state()).str() + Entry(f.listings(), w, k + 1).name.str();
    }
    outcome = RunCommandLine(f.windowLoad(), f.machine, tr("Input paramater"), a.command.view());
  }
  ReloadAfterCommand(f.windowLoad(), outcome);
}

// The directory branch: entry k of the current window is a directory.
void EnterDirectory(const WindowLoad& v, int k) {
  Window w = CurrentWindow(v.state);
  v.listings().map();
  std::string name = Entry(v.listings(), w, k).name.str();
  std::string path = CurrentPath(v.state).str();
  // The cursor goes to ".." of a directory entered, and to the directory
  // left when going up or reading the same directory again.
  std::string target = "..";
  if (name == ".." || name == kOwnEntry) target = ExpandPath(v.dos(), path + ".", v.doubleByte());
  std::string full = ExpandPath(v.dos(), path + (name == kOwnEntry ? "." : name) + "\\", v.doubleByte());
  bool messageShown = false;
  if (FitsPath(full)) {
    v.state.win(w).path = full;
  } else {
    if (!EnterDeepDirectory(v.screen(), v.dos(), v.state.win(w), full)) return;
    messageShown = true;
  }
  ResetMask(v.state, v.listings());
  // The automatic file information would write over the new-drive line;
  // a report of the load keeps the message area too.
  v.screen().state.infoAreaFree = !messageShown;
  LoadWindow(v, w, target);
}

}  // namespace

void EnterKeyCommand(Filer& f) {
  int k = CurrentEntryIndex(f.state(), f.listings());
  if (k < 1 || k > Count(f.state(), f.listings())) return;  // an empty listing: nothing under the cursor
  MapListing(f.storage, f.machine.ems);
  std::uint8_t attributes = Entry(f.listings(), CurrentWindow(f.state()), k).attr;
  if (attributes & attr::Directory) {
    EnterDirectory(f.windowLoad(), k);
  } else if (!(attributes & attr::Volume)) {
    EnterFile(f, k);
  }
}

}  // namespace kd

namespace kd {

void Shell(Filer& f) {
  CommandOutcome outcome = RunCommandLine(f.windowLoad(), f.machine, tr("Command shell"), "$?");
  ReloadAfterCommand(f.windowLoad(), outcome);
}

void ShowDosPlane(Filer& f) {
  ShowDosScreen(f.screens());
  ReadKeyRaw(f.screen);
  ShowFilerScreen(f.screens());
}

}  // namespace kd
