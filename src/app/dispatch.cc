/*
 * Takes one keystroke and carries it out. A movement code goes straight to the cursor functions;
 * any other key is looked up first among the internal commands, whose handlers stand in a table
 * indexed by row number, then among the external command lines, which also have to match the
 * current file by mask. Help and the file viewer get an object that leads back into the same
 * lookups, so a command can run from inside another. Two flags link the steps: one keeps a
 * command's messages on screen until the next key, the other lets a handler ask for a beep.
 */
#include "app/dispatch.h"

#include <string>

#include "app/run_filer.h"
#include "base/file_mask.h"
#include "commands/command_keys.h"
#include "commands/compare/compare_files.h"
#include "commands/cursor.h"
#include "commands/exec/command_line.h"
#include "commands/exec/enter_command.h"
#include "commands/files/copy_files.h"
#include "commands/files/make_dir.h"
#include "commands/files/move_files.h"
#include "commands/files/remove_files.h"
#include "commands/files/rename_files.h"
#include "commands/help/help_screens.h"
#include "commands/info/file_info.h"
#include "commands/info/set_attributes.h"
#include "commands/marking.h"
#include "commands/menus/settings_menus.h"
#include "commands/nav/drive_commands.h"
#include "commands/nav/mask_commands.h"
#include "commands/search/search_commands.h"
#include "commands/view/view_file.h"
#include "commands/window_exchange.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/command_names.h"

namespace kd {

namespace {

// Row 4: a key bound to it is taken silently.
void DoNothing(Filer&) {}
void TopOrBottom(Filer& f) { TopBottom(f.cursorView()); }

// The screens that pass command keys on, given the dispatch's own.
void HelpPassingKeys(Filer& f);
// Declared ahead because the table needs the name, while the body needs DispatchedKeys, whose
// lookups read the table.
void ViewFilePassingKeys(Filer& f);

// Row by row, as KD.DEF numbers them; the names are in CommandName.
const CommandHandler kTable[] = {
    EnterKeyCommand,      // 0
    Quit,                 // 1
    ShowDosPlane,         // 2
    Shell,                // 3
    DoNothing,            // 4
    HelpPassingKeys,      // 5
    ExchangeWindow,       // 6
    CopyWindow,           // 7
    RootDir,              // 8
    SetExitPath,          // 9
    JumpToExitPath,       // 10
    ChangeDrive,          // 11
    MakeDir,              // 12
    ParentDir,            // 13
    ChoiceDir,            // 14
    RewriteDisp,          // 15
    MarkFiles,            // 16
    ReverseMarks,         // 17
    MarkAllFiles,         // 18
    CopyFiles,            // 19
    RemoveFiles,          // 20
    MoveFiles,            // 21
    RenameFiles,          // 22
    ChoicePathMask,       // 23
    SetPathMask,          // 24
    ClearWindow,          // 25
    FileInfo,             // 26
    SetFileAttributes,    // 27
    SetTimeStamp,         // 28
    ViewFilePassingKeys,  // 29
    MarkBackward,         // 30
    TopOrBottom,          // 31
    IncrementalSearch,    // 32
    SkipSearch,           // 33
    CompareFiles,         // 34
    ChangeSwitches,       // 35
    ChangeOptions,        // 36
    ChoiceMark,           // 37
};
// InternalLookup counts rows up to kInternalCommands, so a shorter table would be read past its
// end. Only the count is checked: a handler in the wrong place still compiles and runs under
// another row's key and name.
static_assert(std::size(kTable) == kInternalCommands);

// --- the movement codes ----------------------------------------------------

bool IsMovementCode(std::uint8_t key) {
  using namespace keycode;
  // Modifiers are not looked at, so a binding on one of these six codes is never reached from
  // DispatchKey, whatever is held down with it.
  return key == Up || key == Down || key == Left || key == Right || key == PgUp || key == PgDn;
}

void Move(Filer& f, std::uint8_t key, std::uint8_t modifiers, CursorMove& m) {
  bool rolling = f.settings.on(sw::RollingPageKeys);
  // Shift alone counts; Shift together with another modifier moves as the plain key does.
  bool shifted = modifiers == mods::Shift;
  CursorView v = f.cursorView();
  switch (key) {
    case keycode::Up: shifted ? ShiftedUp(v, m) : CursorUp(v, m); break;
    case keycode::Down: shifted ? ShiftedDown(v, m) : CursorDown(v, m); break;
    // Left and Right choose a window by number rather than toggling, so Left in window 1 changes
    // nothing.
    case keycode::Left: f.state().currentWindow = 1; break;
    case keycode::Right: f.state().currentWindow = 2; break;
    case keycode::PgUp: rolling ? RollForward(v, m) : PageUp(v, m); break;
    case keycode::PgDn: rolling ? RollBack(v, m) : PageDown(v, m); break;
  }
}

// --- the bottom line -----------------------------------------------------

void OpenBottomLine(Filer& f) { SetWindow(f.screen, 1, f.console.rows, f.console.columns, f.console.rows); }

void ShowCommandExecuting(Filer& f) {
  OpenBottomLine(f);
  SetColour(f.screen, f.settings.number(num::EndOfDirColour));
  // Written without a line end, which would scroll it out of the one-line window at once.
  WriteText(f.screen, tr("   * Command executing *"));
  SetColour(f.screen, f.settings.number(num::TextColour));
}

// A line end in the one-line window scrolls the message away.
void ClearBottomLine(Filer& f) {
  OpenBottomLine(f);
  WriteLine(f.screen);
}

// --- the internal table ----------------------------------------------------

bool BindingMatches(const KeyBinding& b, std::uint8_t mods, std::uint8_t key) {
  return b.bound() && b.matches(mods, key);
}

bool Confirmed(Filer& f, int row) {
  ClearMessageArea(f.screen);
  std::string what(CommandName(row));
  // A removal that moves the entries to the trash says so before it asks.
  if (kTable[row] == RemoveFiles && f.settings.on(sw::RemoveToTrash)) {
    // The message ends in a space; trimming it leaves one space, not two, before the dots that
    // follow.
    std::string_view trash = tr("to the trash ");
    while (!trash.empty() && trash.back() == ' ') trash.remove_suffix(1);
    what += " " + std::string(trash);
  }
  WriteLine(f.screen, "--- " + what + " ....");
  WriteText(f.screen, tr("Last chance to stop. Execute? ([y]/n)? "));
  return AskYesNo(f.screen) == Answer::Yes;
}

// A refused confirmation still counts as handled: InternalLookup returns true, so no external
// command is tried for the key.
void RunInternal(Filer& f, int row) {
  if (f.tables.command(row).confirm && !Confirmed(f, row)) {
    ClearMessageArea(f.screen);
    return;
  }
  // Leaves what the command writes in the message area standing until the next DispatchKey clears
  // it.
  f.console.infoAreaFree = false;
  kTable[row](f);
}

bool InternalLookup(Filer& f, std::uint8_t key, std::uint8_t mods) {
  // Reset for each lookup, so that a beep asked for by an earlier command does not sound for this
  // one.
  f.beepAfterCommand = false;
  for (int row = 0; row < kInternalCommands; ++row) {
    const CommandEntry& e = f.tables.command(row);
    if (!BindingMatches(e.first, mods, key) && !BindingMatches(e.second, mods, key)) continue;
    RunInternal(f, row);
    return true;
  }
  return false;
}

// --- the external table ----------------------------------------------------

bool RunExternal(Filer& f, const ExternalCommand& row) {
  // Set before the directory change, so it holds this row's value even when that change fails.
  f.state().waitKeyFlag = row.wait;
  // The added dot names the directory itself: "C:\" becomes "C:\.".
  if (!ok(ChangeDosDirectory(f.machine.dos, CurrentPath(f.state()).str() + "."))) {
    Beep(f.screen);
    return false;
  }
  CommandOutcome outcome = RunCommandLine(f.windowLoad(), f.machine, row.title.view(), row.command.view());
  ReloadAfterCommand(f.windowLoad(), outcome);
  return true;
}

bool ExternalLookup(Filer& f, std::uint8_t key, std::uint8_t mods) {
  for (int r = 1; r <= kExternalCommands; ++r) {
    const ExternalCommand& row = f.tables.externalCommand(r);
    if (!BindingMatches(row.binding, mods, key)) continue;
    // A mask that does not fit passes on to later rows, so one key can serve several file types:
    // bound to rows for *.C and *.TXT, it runs the second on A.TXT. The first row that fits ends
    // the search, even if its command cannot start.
    if (!MatchesFileMask(CurrentFile(f.state()).view(), row.mask.view(), f.doubleByte())) continue;
    return RunExternal(f, row);
  }
  return false;
}

// The internal commands first, then the external ones; true when one ran.
bool CommandLookup(Filer& f, std::uint8_t key, std::uint8_t mods) {
  // A key bound in both tables runs the internal command only.
  return InternalLookup(f, key, mods) || ExternalLookup(f, key, mods);
}

// The command keys of this dispatch, for the screens that pass keys on.
class DispatchedKeys final : public CommandKeys {
 public:
  explicit DispatchedKeys(Filer& f) : f_(f) {}
  bool runExternal(std::uint8_t key, std::uint8_t mods) override { return ExternalLookup(f_, key, mods); }
  bool run(std::uint8_t key, std::uint8_t mods) override { return CommandLookup(f_, key, mods); }

 private:
  Filer& f_;
};

// The key object lives on this stack frame and is valid only until Help returns.
void HelpPassingKeys(Filer& f) {
  DispatchedKeys keys(f);
  Help(f, keys);
}

void ViewFilePassingKeys(Filer& f) {
  DispatchedKeys keys(f);
  ViewFile(f, keys);
}

void RunCommandKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  if (f.settings.on(sw::CommandMessage)) ShowCommandExecuting(f);
  // DispatchKey has just drawn the line with false; this puts it back for the time the command
  // runs.
  DrawCursorLine(f.display(), true);
  bool handled = CommandLookup(f, key, mods);
  if (!handled || f.beepAfterCommand) Beep(f.screen);
  ClearBottomLine(f);
}

}  // namespace

void DispatchKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  if (!f.console.infoAreaFree) {
    ClearMessageArea(f.screen);
    f.console.infoAreaFree = true;
  }
  if (f.settings.on(sw::Click)) Beep(f.screen);
  DrawCursorLine(f.display(), false);
  CursorMove m = StartMove(f.cursorView());
  // Has to come before the movement test, so that a translated key is taken as a movement.
  if (f.settings.on(sw::DiamondKeys)) TranslateDiamond(mods, key);
  if (IsMovementCode(key)) {
    Move(f, key, mods, m);
  } else {
    RunCommandKey(f, key, mods);
  }
  // Asks for the display afresh: the key may have changed the current window since the line was
  // drawn with false above.
  DrawCursorLine(f.display(), true);
}

}  // namespace kd
