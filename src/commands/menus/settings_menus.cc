/*
 * Runs the two settings menus: one flips switches until it is left, the other takes a single
 * choice and edits that option. Menu texts are built from the current settings, and the answers
 * are written straight back to them. Each command saves the screen first and restores it after the
 * last popup, then frees the message area. What must outlast the menu, such as an error text or
 * newly read windows, therefore comes after the restore.
 */
#include "commands/menus/settings_menus.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/popup_menu.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

// --- CHANGE SWITCHES ------------------------------------------------------

struct SwitchLine {
  Message label;
  int number;
  // The two texts of a pair have equal width, here and in the table, so a line keeps its length
  // when its switch flips.
  const char* off = "OFF";
  const char* on = "ON ";
};

// Menu lines 2 to 11, for the keys "1" to "9" and "0".
const SwitchLine kSwitchLines[10] = {
    {" 1 .. Click ", sw::Click},
    {" 2 .. Sort directory ", sw::SortDirectory},
    {" 3 .. Cursor type ", sw::CursorType, "REVERSE  ", "UNDERLINE"},
    {" 4 .. Use tempolary batch file ", sw::UseTemporaryBatch},
    {" 5 .. Use diamond keys ", sw::DiamondKeys},
    {" 6 .. Cylindlic scroll ", sw::CylindricScroll},
    {" 7 .. fast scroll mode ", sw::FastScroll, "FAST", "PAGE"},
    {" 8 .. Msg: Command executing ", sw::CommandMessage},
    {" 9 .. Command beep ", sw::CommandBeep},
    {" 0 .. Extract macros ", sw::ShowMacroExpansion},
};
// These are indexes into the item array, counted from 0 with the title at 0. The cursor range
// given to the popup runs from the first switch to the quit line, so the keyed lines below it are
// reached by their letters alone.
constexpr int kFirstSwitchLine = 2, kQuitLine = 12, kKeyedLine = 13;
// The last line of the menu's page: the long-name view, key "N".
constexpr int kLongNamesLine = 15;

// Called through the menu's callback, so the states shown are those of the settings at that
// moment, after the previous flip.
void FillSwitches(const Settings& settings, ChoiceList& list) {
  for (auto& item : list.item) item = "";
  list.item[0] = tr("Change Switches");
  list.item[1] = tr("   Switches ----");
  for (int i = 0; i < 10; ++i) {
    const SwitchLine& line = kSwitchLines[i];
    std::string text(tr(line.label));
    text += settings.on(line.number) ? line.on : line.off;
    list.item[kFirstSwitchLine + i] = text;
  }
  // The two switches without a digit, under their letters.
  std::string keyed(tr(" L .. Live view "));
  keyed += settings.on(sw::FollowDisk) ? "ON " : "OFF";
  keyed += tr(" T .. Trash ");
  keyed += settings.on(sw::RemoveToTrash) ? "ON " : "OFF";
  list.item[kKeyedLine] = keyed;
  list.item[kLongNamesLine] =
      std::string(tr(" N .. Long file names ")) + (settings.on(sw::LongNameView) ? "ON " : "OFF");
  list.item[kQuitLine] = SwitchesQuitLine();
  list.item[14] = tr("Hit Keys ... ");
}

// Enter or space on a line stands for that line's key.
std::uint8_t SwitchKeyOfLine(int line) {
  if (line == kQuitLine) return 'Q';
  if (line == kFirstSwitchLine + 9) return '0';
  return std::uint8_t('1' + line - kFirstSwitchLine);
}

// Keys that belong to no switch, among them Q and Esc, fall through unchanged, so the menu loop
// can pass on whatever was typed.
void Toggle(Settings& settings, std::uint8_t key) {
  std::uint8_t upper = key >= 'a' && key <= 'z' ? std::uint8_t(key - 32) : key;
  if (upper == 'N') {
    std::uint8_t& s = settings.switches[sw::LongNameView];
    s = s ? 0 : 1;
    return;
  }
  if (upper == 'L' || upper == 'T') {
    std::uint8_t& s = settings.switches[upper == 'L' ? sw::FollowDisk : sw::RemoveToTrash];
    s = s ? 0 : 1;
    return;
  }
  if (key < '0' || key > '9') return;
  // "0" stands last in the table: "1" is index 0, "9" index 8 and "0" index 9.
  int i = key == '0' ? 9 : key - '1';
  std::uint8_t& s = settings.switches[kSwitchLines[i].number];
  s = s ? 0 : 1;
}

// --- CHANGE OPTIONS -------------------------------------------------------

void FillOptions(ChoiceList& list) {
  for (auto& item : list.item) item = "";
  list.item[0] = tr("Change Options");
  list.item[1] = tr(" Change Options ----");
  list.item[3] = tr(" 1 .. SORT OPTION");
  list.item[4] = tr(" 2 .. FILE COMPARE OPTION");
  list.item[5] = tr(" 3 .. BATCH HEADDER");
  list.item[6] = tr(" 4 .. COPY OPTION");
  list.item[8] = tr(" Hit Keys ... ");
}

// The first line serves twice, as the popup's title and as EditOption's heading in the message
// area.
constexpr Message kCompareLines[] = {
    "Set Compare Option",
    " Choice file compare options",
    "",
    " f .. FILE ONLY ",
    " a .. ALL       ",
    " e .. EXIST     ",
    " u .. UNEXIST   ",
    " n .. NEW       ",
    " o .. OLD       ",
    " l .. LARGE     ",
    " s .. SMALL     ",
};
constexpr Message kCopyLines[] = {
    "Set Copy Option",  " If same file exists ...",        "",
    " 0 .. overwrite ", " 1 .. copy new files ",           " 2 .. inquire ",
    " 3 .. don't copy", " 4 .. rename source file & copy",
};

// The array's length is deduced, so a line can be added to a table without changing a count. The
// result holds views of the translated texts, not copies.
template <std::size_t N>
std::vector<std::string_view> Translated(const Message (&lines)[N]) {
  std::vector<std::string_view> out;
  for (const Message& line : lines) out.push_back(tr(line));
  return out;
}

// The explanation in the popup over the other window, from its title row.
void Explain(Console& screen, Window popupOver, std::span<const std::string_view> lines) {
  OpenPopup(screen, popupOver);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The break goes between lines, not after them, so the last line is not followed by an empty
    // one.
    if (i > 0) WriteLine(screen);
    WriteText(screen, lines[i]);
  }
}

void Ask(Console& screen, std::string_view heading, Message prompt) {
  ClearMessageArea(screen);
  WriteText(screen, heading);
  WriteLine(screen, " ----");
  WriteText(screen, tr(prompt));
}

// The sort order and the compare options are edited in place: Esc keeps
// what was typed before it. The explanation's first line is the heading.
void EditOption(Filer& f, std::span<const std::string_view> lines, int option) {
  // The layer lasts until the function returns, which keeps the explanation up while the option is
  // typed.
  ScopedLayer popup(f.screen, ScreenLayer::Place::Popup, OtherWindow(f.state()));
  Explain(f.screen, OtherWindow(f.state()), lines);
  Ask(f.screen, lines[0], "Option: ");
  static_cast<void>(LineInput(f.screens(), f.state(), f.settings.options[option]));  // Esc or Enter: as typed
}

void SetBatchHeader(Filer& f) {
  Ask(f.screen, tr("Set Batch Headder"), "Command: ");
  static_cast<void>(LineInput(f.screens(), f.state(), f.settings.options[opt::BatchHeader]));  // as typed
}

// False when the digit typed is no copy option.
bool SetCopyOption(Filer& f) {
  ScopedLayer popup(f.screen, ScreenLayer::Place::Popup, OtherWindow(f.state()));
  Explain(f.screen, OtherWindow(f.state()), Translated(kCopyLines));
  Ask(f.screen, tr("Set Copy Option"), "Option: ");
  // The remainder keeps the current option to one digit, the length of the field: 3 shows as "3",
  // and 14 would show as "4".
  std::string text(1, char('0' + f.settings.numbers[num::CopyOption] % 10));
  bool accepted = LineInput(f.screens(), f.state(), text, 1, 1, false);
  // An emptied field becomes -1 and a letter such as "x" becomes 72; both fail the range test
  // below.
  int v = text.empty() ? -1 : static_cast<unsigned char>(text[0]) - '0';
  // Tested before accepted, so a wrong character is reported even when the input was not accepted.
  // A valid digit that was not accepted returns true but leaves the setting alone.
  if (v < copy_option::Overwrite || v > copy_option::Last) return false;
  if (accepted) f.settings.numbers[num::CopyOption] = std::uint16_t(v);
  return true;
}

// "Invalid number." is written once the screen is back, and stays until
// the next key.
void ReportInvalidNumber(Console& screen) {
  ClearMessageArea(screen);
  WriteText(screen, tr("Invalid number."));
  // Marks the area as taken, so the automatic file information does not replace the message at
  // once.
  screen.state.infoAreaFree = false;
}

}  // namespace

void ChangeSwitches(Filer& f) {
  // Kept for comparison at the end: switching the view on and off again in one visit costs no
  // reload.
  bool longNames = f.settings.on(sw::LongNameView);
  SaveScreen(f.screens());
  std::uint8_t key = 0;
  while (key != keycode::Esc && key != 'Q' && key != 'q') {
    // Set anew on each round, so after a flip the menu opens with its cursor on the first switch.
    int cursor = kFirstSwitchLine;
    ChooseInPopup(
        f.screen, f.dosBlocks(), CurrentWindow(f.state()),
        [&f](ChoiceList& list) { FillSwitches(f.settings, list); }, kFirstSwitchLine, kQuitLine, cursor, key);
    // Has to come before Toggle and the loop test: Enter on the quit line becomes "Q", which flips
    // nothing and ends the loop.
    if (key == keycode::CR || key == keycode::Space) key = SwitchKeyOfLine(cursor);
    Toggle(f.settings, key);
  }
  RestoreScreen(f.screens());
  f.console.infoAreaFree = true;
  // The other view of the names: both windows read again, each cursor on its file.
  if (f.settings.on(sw::LongNameView) != longNames) {
    LoadWindow(f.windowLoad(), kWindow1, f.state().win(kWindow1).cursorFile.view());
    LoadWindow(f.windowLoad(), kWindow2, f.state().win(kWindow2).cursorFile.view());
  }
}

void ChangeOptions(Filer& f) {
  SaveScreen(f.screens());
  std::uint8_t key = 0;
  int cursor = 3;
  ChooseInPopup(f.screen, f.dosBlocks(), OtherWindow(f.state()), FillOptions, 3, 6, cursor, key);
  if (key == keycode::CR) key = std::uint8_t('1' + cursor - 3);
  bool valid = true;
  switch (key) {
    case '1': EditOption(f, SortOptionLines(), opt::SortOrder); break;
    case '2': EditOption(f, Translated(kCompareLines), opt::CompareOptions); break;
    case '3': SetBatchHeader(f); break;
    case '4': valid = SetCopyOption(f); break;
    default: break;
  }
  RestoreScreen(f.screens());
  f.console.infoAreaFree = true;
  // Last on purpose: restoring the screen would wipe the message, and the assignment above would
  // free the area it has just taken.
  if (!valid) ReportInvalidNumber(f.screen);
}

}  // namespace kd
