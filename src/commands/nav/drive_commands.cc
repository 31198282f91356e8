#include "commands/nav/drive_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/double_byte.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/popup_menu.h"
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

constexpr std::uint16_t kProbeAttributes = 0x3F;  // every kind of entry
constexpr int kChoiceRowsShown = 15;

char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool IsDriveLetter(char c) { return UpperLetter(c) >= 'A' && UpperLetter(c) <= 'Z'; }
std::uint8_t DriveNumber(char letter) { return std::uint8_t(UpperLetter(letter) - 'A'); }

WindowState& CurrentState(StateBlock& s) { return s.win(CurrentWindow(s)); }

// The window takes its directory back from DOS, so what it shows is what
// DOS really entered; the mask goes back to every file.
void TakeDosDirectory(const WindowLoad& v) {
  CurrentState(v.state).path = ExpandPath(v.dos(), ".\\", v.doubleByte());
  ResetMask(v.state, v.listings());
}

void ReportDriveNotReady(Console& screen) {
  Beep(screen);
  WriteLine(screen, tr("Drive is not ready."));
}

// The probe of the drive prompt: a search in the drive's current
// directory. Nothing found in an empty directory still means a good drive.
bool ProbeDrive(Console& screen, Dos& dos, char letter) {
  if (!IsDriveLetter(letter)) {
    Beep(screen);
    WriteLine(screen, tr("Drive name is wrong."));
    return false;
  }
  FindState search;
  FindRecord found;
  std::string pattern = std::string(1, letter) + ":*.*";
  DosError e = dos.findFirst(pattern, kProbeAttributes, search, found);
  if (e == DosError::DriveNotReady) {
    ReportDriveNotReady(screen);
    return false;
  }
  if (!ok(e) && e != DosError::NoMoreFiles && e != DosError::FileNotFound) {
    Beep(screen);
    WriteLine(screen, tr("Drive name is wrong."));
    return false;
  }
  return true;
}

void FillChoiceList(const ConfigTables& tables, ChoiceList& list) {
  for (int i = 0; i < 100; ++i) list.item[i] = std::string(kKeyedItemWidth, ' ');
  list.item[0] = tr("JUMP DIRECTORY");
  for (int r = 1; r <= kChoiceRowsShown; ++r) {
    const DirectoryShortcut& row = tables.directoryShortcut(r);
    list.item[r] = KeyedItem(row.key, row.title.view());
  }
}

// The jump list in a popup over the other window, in a DOS block of its
// own. Gives the chosen row number (with the key that ended the menu).
int ChooseDirectoryRow(Filer& f, std::uint8_t& key) {
  SaveScreen(f.screens());
  int cursor = 1;
  ChooseInPopup(
      f.screen, f.dosBlocks(), OtherWindow(f.state()),
      [&f](ChoiceList& list) { FillChoiceList(f.tables, list); }, 1, kChoiceRowsShown, cursor, key);
  RestoreScreen(f.screens());
  return cursor;
}

// The directory itself: path + ".", with the backslash put in first when
// the path lacks it, so that "C:\A\B" is not read as the name "B.".
std::string DirectoryItself(std::string_view path, bool doubleByte) {
  std::string s(path);
  if (!s.empty() && !EndsInBackslash(s, doubleByte) && s.back() != ':') s.push_back('\\');
  return s + ".";
}

// A row chosen by its key, which also reaches row 16 (not shown). 0: none.
int RowOfKey(const ConfigTables& tables, std::uint8_t key) {
  std::uint8_t wanted = std::uint8_t(UpperLetter(char(key)));
  for (int r = 1; r <= kDirectoryShortcuts; ++r)
    if (tables.directoryShortcut(r).key == wanted) return r;
  return 0;
}

// Moves the current window to target (relative to the window's own
// directory) and puts the cursor on the directory it left.
void GoToDirectory(const WindowLoad& v, std::string_view target) {
  std::string path = CurrentState(v.state).path.str();
  // A window whose directory another program removed: the load takes it
  // to the nearest parent that exists, and says so. That is as far up as
  // PARENT DIR. goes.
  if (ChangeDosDirectory(v.dos(), path + ".") == DosError::PathNotFound) {
    LoadWindow(v, CurrentWindow(v.state), ".");
    if (target == "..\\") return;
    path = CurrentState(v.state).path.str();
  }
  std::string left = ExpandPath(v.dos(), path + ".", v.doubleByte());
  // Both changes are made before either is judged: the second is relative
  // to the window's own directory.
  bool intoWindow = ok(ChangeDosDirectory(v.dos(), path + "."));
  bool intoTarget = ok(ChangeDosDirectory(v.dos(), std::string(target) + "."));
  if (!intoWindow || !intoTarget) {
    ClearMessageArea(v.screen());
    ReportDriveNotReady(v.screen());
    return;
  }
  TakeDosDirectory(v);
  ReportNewDrive(v.screen(), v.dos(), CurrentState(v.state).path[0]);
  LoadWindow(v, CurrentWindow(v.state), left);
}

}  // namespace

std::optional<char> AskDrive(Console& screen, Dos& dos, char defaultLetter) {
  WriteText(screen, tr("Enter drive name : "));
  SetCursorShape(screen, cursor_shape::Block);
  std::uint8_t key = WaitKey(screen);
  SetCursorShape(screen, cursor_shape::Hidden);
  if (key == keycode::Esc) {
    ClearMessageArea(screen);
    return std::nullopt;
  }
  char letter = key == keycode::CR ? defaultLetter : char(key);
  if (!ProbeDrive(screen, dos, letter)) return std::nullopt;
  return letter;
}

DosError ChangeDosDirectory(Dos& dos, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (!IsDriveLetter(path[0])) return DosError::InvalidDrive;
    DosError e = dos.setDrive(DriveNumber(path[0]));
    if (!ok(e)) return e;
  }
  return dos.changeDir(path);
}

void ReportNewDrive(Console& screen, Dos& dos, char shownDrive) {
  std::vector<char> fresh = dos.takeNewDrives();
  if (std::find(fresh.begin(), fresh.end(), shownDrive) == fresh.end()) return;
  ClearMessageArea(screen);
  WriteText(screen, std::string(1, shownDrive) + ":");
  WriteLine(screen, dos.outsideMappedDrives(shownDrive)
                        ? tr(" is a new drive for a directory outside the mapped drives.")
                        : tr(" is a new drive for a directory too deep for DOS."));
}

bool EnterDeepDirectory(Console& screen, Dos& dos, WindowState& window, std::string_view full) {
  DosError e = ChangeDosDirectory(dos, full);
  if (!ok(e)) {
    ClearMessageArea(screen);
    Beep(screen);
    WriteLine(screen, e == DosError::PathTooLong ? tr("Path is too deep: no drive letter is free.")
                                                 : tr("Can not enter the directory."));
    return false;
  }
  window.path = ExpandPath(dos, ".\\", screen.doubleByte);
  ReportNewDrive(screen, dos, window.path[0]);
  return true;
}

void ChangeDrive(Filer& f) {
  ClearMessageArea(f.screen);
  WriteLine(f.screen, tr("Change drive ---"));
  std::optional<char> letter = AskDrive(f.screen, f.machine.dos, CurrentState(f.state()).path[0]);
  if (!letter) return;
  if (!ok(f.machine.dos.setDrive(DriveNumber(*letter)))) {
    ReportDriveNotReady(f.screen);
    return;
  }
  CurrentState(f.state()).path = ExpandPath(f.machine.dos, std::string(1, *letter) + ":.\\", f.doubleByte());
  WriteLine(f.screen, std::string(1, UpperLetter(*letter)) + ":");
  WriteLine(f.screen, tr("Succeed in changing drive..."));
  ResetMask(f.state(), f.listings());
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()), ".");
}

void RootDir(Filer& f) { GoToDirectory(f.windowLoad(), "\\"); }
void ParentDir(Filer& f) { GoToDirectory(f.windowLoad(), "..\\"); }
void JumpToExitPath(Filer& f) { GoToDirectory(f.windowLoad(), f.state().exitPath.str()); }

void SetExitPath(Filer& f) {
  f.state().exitPath = CurrentState(f.state()).path.view();
  DrawWindow(f.display(), kWindow1);
  DrawWindow(f.display(), kWindow2);
}

void ChoiceDir(Filer& f) {
  std::uint8_t key = 0;
  int row = ChooseDirectoryRow(f, key);
  if (key != keycode::CR && key != keycode::Space) row = RowOfKey(f.tables, key);
  // A row without a directory (not configured) has nowhere to go; "." of
  // an empty path would be wherever DOS happens to be.
  if (row == 0 || f.tables.directoryShortcut(row).path.empty()) {
    Beep(f.screen);
    return;
  }
  if (!ok(ChangeDosDirectory(f.machine.dos,
                             DirectoryItself(f.tables.directoryShortcut(row).path, f.doubleByte())))) {
    Beep(f.screen);
    return;
  }
  TakeDosDirectory(f.windowLoad());
  ReportNewDrive(f.screen, f.machine.dos, CurrentState(f.state()).path[0]);
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()), ".");
}

}  // namespace kd
