/*
 * Changes which entries a window lists: a command edits the window's state, then loads the window
 * again from it. The new mask comes from typed text, which may also name a directory, from a row
 * of the configured list, or from a reset to every file. Where a mask is assigned here directly,
 * the filter of that window's host names is cleared with it, and both must happen before the
 * reload. Keeping only the marked entries is handed on to the marking code.
 */
#include "commands/nav/mask_commands.h"

#include "base/double_byte.h"
#include "base/text.h"
#include "commands/marking.h"
#include "commands/nav/drive_commands.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/popup_menu.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr int kMaskRowsShown = 15;  // row 16 of the list is never offered

WindowState& CurrentState(StateBlock& s) { return s.win(CurrentWindow(s)); }

// Needed because the full form of "C:" comes back without a final backslash, as in "C:\A", while a
// window path ends in one.
std::string WithBackslash(std::string path, bool doubleByte) {
  if (!EndsInBackslash(path, doubleByte)) path.push_back('\\');
  return path;
}

// Passes the name under the cursor to the load, so that the cursor can return to the same file
// when the new mask still lists it.
void Reload(const WindowLoad& v, Window w) { LoadWindow(v, w, v.state.win(w).cursorFile.view()); }

// Item 0 is the heading, so choosable rows start at 1. All 100 items are blanked first, which
// leaves no stale text past the last row.
void FillMaskList(const ConfigTables& tables, ChoiceList& list) {
  for (int i = 0; i < 100; ++i) list.item[i] = std::string(kKeyedItemWidth, ' ');
  list.item[0] = tr("MASK LIST");
  for (int r = 1; r <= kMaskRowsShown; ++r) {
    const MaskShortcut& row = tables.maskShortcut(r);
    list.item[r] = KeyedItem(row.key, row.mask.view());
  }
}

// The list in a popup over the other window.
int ChooseMaskRow(Filer& f, std::uint8_t& key) {
  SaveScreen(f.screens());
  int cursor = 1;
  ChooseInPopup(
      f.screen, f.dosBlocks(), OtherWindow(f.state()),
      [&f](ChoiceList& list) { FillMaskList(f.tables, list); }, 1, kMaskRowsShown, cursor, key);
  return cursor;
}

// Letter case does not matter, the first matching row wins, and 0 means none. The search stops at
// the rows shown, so row 16 can not be reached by its key either, unlike in the directory list.
int MaskRowOfKey(const ConfigTables& tables, std::uint8_t key) {
  std::uint8_t wanted = UpperByte(key);
  for (int r = 1; r <= kMaskRowsShown; ++r)
    if (tables.maskShortcut(r).key == wanted) return r;
  return 0;
}

// A row that KD.DEF left out still holds the list's "undefined" text,
// which is no mask.
bool Configured(const MaskShortcut& row) {
  // A default-built table supplies the "undefined" text, once for the whole run. Its row 1 stands
  // for every row, so the rows must all start out with the same text.
  static const ConfigTables defaults;
  return row.mask.view() != defaults.maskShortcut(1).mask.view();
}

}  // namespace

// The directory is everything up to the last "\\" or ":" of the text, however
// long: a folder deeper than a window path holds is entered as Enter
// enters one, never cut; the mask is what follows it.
MaskRequest ParseMaskInput(const Dos& dos, std::string_view windowPath, std::string_view typed,
                           bool doubleByte) {
  // For "C:\A\*.TXT" cut ends at 5: directory "C:\A\", rest "*.TXT". Stepping by whole characters
  // keeps a second byte of 5Ch from counting as a separator.
  std::size_t cut = 0;
  for (std::size_t i = 0; i < typed.size(); i += CharLength(typed, i, doubleByte))
    if (typed[i] == '\\' || typed[i] == ':') cut = i + 1;
  std::string directory(typed.substr(0, cut));
  std::string_view rest = typed.substr(cut);
  // The first dot splits the mask, so "LONGNAME1.TEXT" becomes "LONGNAME" and ".TEX". A plain
  // search will do, as no second byte of Shift-JIS can be a dot.
  std::size_t dot = rest.find('.');
  std::string name(CutAtCharacter(rest.substr(0, std::min(dot, rest.size())), 8, doubleByte));
  std::string extension =
      dot == std::string::npos ? "" : std::string(CutAtCharacter(rest.substr(dot), 4, doubleByte));
  // A text that ends in a separator, such as "C:\A\", asks for every file. ".TXT" alone has an
  // extension and stays as typed.
  if (name.empty() && extension.empty()) {
    name = "*";
    extension = ".*";
  }
  // An empty path tells the caller to keep the window's directory.
  MaskRequest request{"", name + extension};
  if (typed.size() >= 2 && typed[1] == ':') {
    request.path = WithBackslash(ExpandPath(dos, directory, doubleByte), doubleByte);
  } else if (!directory.empty()) {
    // Only the drive is taken from the window; the rest resolves against the DOS current directory
    // of that drive. With C: in \A, "SUB\" gives "C:\A\SUB\".
    request.path = WithBackslash(
        ExpandPath(dos, std::string(windowPath.substr(0, 2)) + directory, doubleByte), doubleByte);
  }
  return request;
}

// The line starts out as the window's path, so Enter without editing keeps the directory and sets
// "*.*". Leaving the input changes nothing.
void SetPathMask(Filer& f) {
  ClearMessageArea(f.screen);
  WriteLine(f.screen, tr("Set Mask ---"));
  WriteText(f.screen, tr("Mask : "));
  std::string typed = CurrentPath(f.state()).str();
  if (!LineInput(f.screens(), f.state(), typed, kMaxInput, -1, true)) return;
  MaskRequest request = ParseMaskInput(f.machine.dos, CurrentPath(f.state()).view(), typed, f.doubleByte());
  // Storing a path that does not fit would cut it into the name of another directory. The deep
  // entry sets the window's path itself, and when it is refused the old mask is still in place.
  if (!request.path.empty() && !FitsPath(request.path)) {
    if (!EnterDeepDirectory(f.screen, f.machine.dos, CurrentState(f.state()), request.path)) return;
    f.console.infoAreaFree = false;  // the new-drive line stays
  } else if (!request.path.empty()) {
    CurrentState(f.state()).path = request.path;
  }
  CurrentState(f.state()).mask = request.mask;
  f.hostNamesOf(CurrentWindow(f.state())).filter.clear();
  Reload(f.windowLoad(), CurrentWindow(f.state()));
}

void ChoicePathMask(Filer& f) {
  std::uint8_t key = 0;
  int row = ChooseMaskRow(f, key);
  if (key != keycode::CR && key != keycode::Space) row = MaskRowOfKey(f.tables, key);
  // The popup lay over the other window, so both windows are painted before the row is judged.
  DrawWindow(f.display(), CurrentWindow(f.state()));
  DrawWindow(f.display(), OtherWindow(f.state()));
  // Row 0 has to be tested first, because the table's rows count from 1.
  if (row == 0 || !Configured(f.tables.maskShortcut(row))) {
    Beep(f.screen);
    return;
  }
  CurrentState(f.state()).mask = f.tables.maskShortcut(row).mask.view();
  f.hostNamesOf(CurrentWindow(f.state())).filter.clear();
  RestoreScreen(f.screens());
  Reload(f.windowLoad(), CurrentWindow(f.state()));
}

// The directory stays; only the mask goes back to every file.
void ClearWindow(Filer& f) {
  ResetMask(f.state(), f.listings());
  Reload(f.windowLoad(), CurrentWindow(f.state()));
}

void ChoiceMark(Filer& f) { KeepMarkedOnly(f.cursorView(), f.marks, CurrentWindow(f.state())); }

void RewriteDisp(Filer& f) {
  ClearScreenFrom(f.screen, 1);
  DrawTitle(f.screen);
  ResetMask(f.state(), f.listings());
  Reload(f.windowLoad(), CurrentWindow(f.state()));
  Window other = OtherWindow(f.state());
  // ResetMask above covers the current window only, so the other one is reset by hand. With the
  // switch off it keeps its mask and is not read again, but it must still be drawn because the
  // screen was cleared.
  if (f.settings.on(sw::RewriteResetsOtherMask)) {
    f.state().win(other).mask = "*.*";
    f.hostNamesOf(other).filter.clear();
    Reload(f.windowLoad(), other);
  } else {
    DrawWindow(f.display(), other);
  }
}

}  // namespace kd
