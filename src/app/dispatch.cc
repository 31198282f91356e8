#include "app/dispatch.h"

#include <string>

#include "commands/exec/enter_command.h"
#include "commands/nav/drive_commands.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "model/accessors.h"
#include "commands/cursor.h"
#include "commands/marking.h"
#include "app/startup.h"
#include "commands/window_exchange.h"
#include "messages/messages.h"

namespace kd {

namespace {

// Rows whose command comes with a later part of the filer: the key is
// taken, and the beep says nothing happened.
void NotYetAvailable(Filer& f) { Beep(f); }
// Row 4: a key bound to it is taken silently.
void DoNothing(Filer&) {}

const InternalCommand kTable[] = {
    {"", EnterKeyCommand},                     // 0
    {"QUIT", Quit},                            // 1
    {"SHOW DOS PLANE", NotYetAvailable},       // 2
    {"SHELL", NotYetAvailable},                // 3
    {"", DoNothing},                           // 4
    {"HELP", NotYetAvailable},                 // 5
    {"EXCANGE WINDOW", ExchangeWindow},        // 6
    {"COPY WINDOW", CopyWindow},               // 7
    {"ROOT DIR.", RootDir},                    // 8
    {"SET EXIT-PATH", SetExitPath},            // 9
    {"JUMP TO EXIT-PATH", JumpToExitPath},     // 10
    {"CHANGE DRIVE", ChangeDrive},             // 11
    {"MAKE DIR.", NotYetAvailable},            // 12
    {"PARENT DIR.", ParentDir},                // 13
    {"CHOICE DIR.", ChoiceDir},                // 14
    {"REWRITE DISP.", NotYetAvailable},        // 15
    {"MARK FILES", MarkFiles},                 // 16
    {"REVERSE MARKS", ReverseMarks},           // 17
    {"MARK ALL FILES", MarkAllFiles},          // 18
    {"COPY FILES", NotYetAvailable},           // 19
    {"REMOVE FILES", NotYetAvailable},         // 20
    {"MOVE FILES", NotYetAvailable},           // 21
    {"RENAME FILES", NotYetAvailable},         // 22
    {"CHOICE PATH MASK", NotYetAvailable},     // 23
    {"SET PATH MASK", NotYetAvailable},        // 24
    {"CLEAR WINDOW", NotYetAvailable},         // 25
    {"FILE INFO.", NotYetAvailable},           // 26
    {"SET FILE ATTR.", NotYetAvailable},       // 27
    {"SET TIME STUMP", NotYetAvailable},       // 28
    {"VIEW FILE", NotYetAvailable},            // 29
    {"MARK BACKWARD", MarkBackward},           // 30
    {"TOP/BOTTOM", TopBottom},                 // 31
    {"INCREMENTAL SRCH.", NotYetAvailable},    // 32
    {"SKIP SEARCH", NotYetAvailable},          // 33
    {"COMPARE FILES", NotYetAvailable},        // 34
    {"CHANGE SWITCHES", NotYetAvailable},      // 35
    {"CHANGE OPTIONS", NotYetAvailable},       // 36
    {"CHOICE MARK", NotYetAvailable},          // 37
};
static_assert(std::size(kTable) == kInternalCommands);

// --- the movement codes ----------------------------------------------------

bool IsMovementCode(std::uint8_t key) {
  using namespace keycode;
  return key == Up || key == Down || key == Left || key == Right || key == PgUp || key == PgDn;
}

void Move(Filer& f, std::uint8_t key, std::uint8_t modifiers, CursorMove& m) {
  bool rolling = f.settings.on(sw::RollingPageKeys);
  bool shifted = modifiers == mods::Shift;
  switch (key) {
    case keycode::Up: shifted ? ShiftedUp(f, m) : CursorUp(f, m); break;
    case keycode::Down: shifted ? ShiftedDown(f, m) : CursorDown(f, m); break;
    case keycode::Left: f.state().currentWindow = 1; break;
    case keycode::Right: f.state().currentWindow = 2; break;
    case keycode::PgUp: rolling ? RollForward(f, m) : PageUp(f, m); break;
    case keycode::PgDn: rolling ? RollBack(f, m) : PageDown(f, m); break;
  }
}

// --- the bottom line -----------------------------------------------------

void OpenBottomLine(Filer& f) { SetWindow(f, 1, f.console.rows, f.console.columns, f.console.rows); }

void ShowCommandExecuting(Filer& f) {
  OpenBottomLine(f);
  SetColour(f, f.settings.number(num::EndOfDirColour));
  WriteText(f, tr("   * Command executing *"));
  SetColour(f, f.settings.number(num::TextColour));
}

// A line end in the one-line window scrolls the message away.
void ClearBottomLine(Filer& f) {
  OpenBottomLine(f);
  WriteLine(f);
}

// --- the internal table ----------------------------------------------------

bool BindingMatches(const KeyBinding& b, std::uint8_t mods, std::uint8_t key) {
  return b.bound() && b.matches(mods, key);
}

bool Confirmed(Filer& f, int row) {
  ClearMessageArea(f);
  WriteLine(f, "--- " + std::string(CommandName(row)) + " ....");
  WriteText(f, tr("Last chance to stop. Execute? ([y]/n)? "));
  return AskYesNo(f);
}

void RunInternal(Filer& f, int row) {
  if (f.tables.command(row).confirm && !Confirmed(f, row)) {
    ClearMessageArea(f);
    return;
  }
  f.infoAreaFree = false;
  kTable[row].handler(f);
}

bool InternalLookup(Filer& f, std::uint8_t key, std::uint8_t mods) {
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

// Running the command line itself comes with command execution; until
// then a matching row only enters the window's directory.
bool RunExternal(Filer& f, const ExternalCommand& row) {
  f.state().waitKeyFlag = row.wait;
  if (!ok(ChangeDosDirectory(f, CurrentPath(f).str() + "."))) {
    Beep(f);
    return false;
  }
  return true;
}

bool ExternalLookup(Filer& f, std::uint8_t key, std::uint8_t mods) {
  for (int r = 1; r <= kExternalCommands; ++r) {
    const ExternalCommand& row = f.tables.externalCommand(r);
    if (!BindingMatches(row.binding, mods, key)) continue;
    if (!MatchesFileMask(CurrentFile(f).view(), row.mask.view())) continue;
    return RunExternal(f, row);
  }
  return false;
}

void RunCommandKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  if (f.settings.on(sw::CommandMessage)) ShowCommandExecuting(f);
  DrawCursorLine(f, true);
  bool handled = InternalLookup(f, key, mods) || ExternalLookup(f, key, mods);
  if (handled && f.beepAfterCommand) Beep(f);
  if (!handled) Beep(f);
  ClearBottomLine(f);
}

// The wildcard test of command masks: name and extension compared as
// blank-padded fields of 8 and 4, "*" filling the rest of its field with
// "?", the pattern compared only as far as it goes.
std::string PatternField(std::string_view part, std::size_t width) {
  std::string out;
  for (char c : part) {
    if (c == '*') {
      out.resize(width, '?');
      break;
    }
    out.push_back(c);
  }
  return out.substr(0, width);
}

std::string PaddedName(std::string_view spec) {
  std::size_t cut = spec.find_last_of("\\:");
  std::string_view file = cut == std::string_view::npos ? spec : spec.substr(cut + 1);
  std::size_t dot = file.find('.');
  std::string base(file.substr(0, std::min<std::size_t>(dot, file.size())).substr(0, 8));
  std::string ext(dot == std::string_view::npos ? "" : file.substr(dot).substr(0, 4));
  base.resize(8, ' ');
  ext.resize(4, ' ');
  ext[0] = '.';
  return base + ext;
}

}  // namespace

bool MatchesFileMask(std::string_view cursorFile, std::string_view mask) {
  std::string pattern = "*" + std::string(mask);
  std::size_t dot = pattern.find('.');
  std::string base = PatternField(pattern.substr(0, std::min(dot, pattern.size())), 8);
  std::string ext = dot == std::string::npos ? "" : PatternField(pattern.substr(dot), 4);
  std::string p = base + ext;  // not padded: only its own length counts
  std::string n = PaddedName(cursorFile);
  for (std::size_t j = 0; j < p.size() && j < n.size(); ++j)
    if (p[j] != '?' && p[j] != n[j]) return false;
  return true;
}

const InternalCommand& InternalCommandRow(int row) { return kTable[row]; }

std::string_view CommandName(int row) { return trCommandName(row, kTable[row].name); }

void DispatchKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  if (!f.infoAreaFree) {
    ClearMessageArea(f);
    f.infoAreaFree = true;
  }
  if (f.settings.on(sw::Click)) Beep(f);
  DrawCursorLine(f, false);
  CursorMove m = StartMove(f);
  if (f.settings.on(sw::DiamondKeys)) TranslateDiamond(mods, key);
  if (IsMovementCode(key)) {
    Move(f, key, mods, m);
  } else {
    RunCommandKey(f, key, mods);
  }
  DrawCursorLine(f, true);
}

}  // namespace kd
