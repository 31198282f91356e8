#include "commands/menus/settings_menus.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "console/line_input.h"
#include "console/popup_menu.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

// --- CHANGE SWITCHES ------------------------------------------------------

struct SwitchLine {
  const char* label;
  int number;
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
constexpr int kFirstSwitchLine = 2, kQuitLine = 12;

void FillSwitches(Filer& f, ChoiceList& list) {
  for (auto& item : list.item) item = "";
  list.item[0] = tr("Change Switches");
  list.item[1] = tr("   Switches ----");
  for (int i = 0; i < 10; ++i) {
    const SwitchLine& line = kSwitchLines[i];
    std::string text(tr(line.label));
    text += f.settings.on(line.number) ? line.on : line.off;
    list.item[kFirstSwitchLine + i] = text;
  }
  list.item[14] = tr("Hit Keys ... ");
}

// Enter or space on a line stands for that line's key.
std::uint8_t SwitchKeyOfLine(int line) {
  if (line == kQuitLine) return 'Q';
  if (line == kFirstSwitchLine + 9) return '0';
  return std::uint8_t('1' + line - kFirstSwitchLine);
}

void Toggle(Filer& f, std::uint8_t key) {
  if (key < '0' || key > '9') return;
  int i = key == '0' ? 9 : key - '1';
  std::uint8_t& s = f.settings.switches[kSwitchLines[i].number];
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

constexpr std::string_view kSortLines[] = {
    "Set Sort Option",
    " Sort Options ----",
    "",
    " y,Y .. System File to Top",
    " h,H .. Hidden File to Top",
    " r,R .. Readonly File to Top",
    " v,V .. Volume Label to Top",
    " d,D .. Directories to Top",
    " the following: ",
    "        Upcase is higher order,",
    "        Downcase is lower order",
    " f,F .. sort by filename",
    " n,N .. filename except extentions",
    " e,E .. by extentions",
    " s,S .. sort by file size",
    " t,T .. sort by time stump",
};
constexpr std::string_view kCompareLines[] = {
    "Set Compare Option", " Choice file compare options", "", " f .. FILE ONLY ",
    " a .. ALL       ",   " e .. EXIST     ",              " u .. UNEXIST   ", " n .. NEW       ",
    " o .. OLD       ",   " l .. LARGE     ",              " s .. SMALL     ",
};
constexpr std::string_view kCopyLines[] = {
    "Set Copy Option", " If same file exists ...", "", " 0 .. overwrite ", " 1 .. copy new files ",
    " 2 .. inquire ",  " 3 .. don't copy",         " 4 .. rename source file & copy",
};

// The explanation in the popup over the other window, from its title row.
template <std::size_t N>
void Explain(Filer& f, const std::string_view (&lines)[N]) {
  OpenPopup(f, OtherWindow(f));
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) WriteLine(f.screen);
    WriteText(f.screen, tr(lines[i]));
  }
}

void Ask(Filer& f, std::string_view heading, std::string_view prompt) {
  ClearMessageArea(f);
  WriteText(f.screen, tr(heading));
  WriteLine(f.screen, " ----");
  WriteText(f.screen, tr(prompt));
}

// The sort order and the compare options are edited in place: Esc keeps
// what was typed before it. The explanation's first line is the heading.
template <std::size_t N>
void EditOption(Filer& f, const std::string_view (&lines)[N], int option) {
  ScopedLayer popup(f, ScreenLayer::Place::Popup, OtherWindow(f));
  Explain(f, lines);
  Ask(f, lines[0], "Option: ");
  LineInput(f, f.settings.options[option]);
}

void SetBatchHeader(Filer& f) {
  Ask(f, "Set Batch Headder", "Command: ");
  LineInput(f, f.settings.options[opt::BatchHeader]);
}

// False when the digit typed is no copy option.
bool SetCopyOption(Filer& f) {
  ScopedLayer popup(f, ScreenLayer::Place::Popup, OtherWindow(f));
  Explain(f, kCopyLines);
  Ask(f, "Set Copy Option", "Option: ");
  std::string text(1, char('0' + f.settings.numbers[num::CopyOption] % 10));
  LineInput(f, text, 1, 1, false);
  int v = text.empty() ? -1 : static_cast<unsigned char>(text[0]) - '0';
  if (v < 0 || v > 4) return false;
  if (!f.abortFlag) f.settings.numbers[num::CopyOption] = std::uint16_t(v);
  return true;
}

// "Invalid number." is written once the screen is back, and stays until
// the next key.
void ReportInvalidNumber(Filer& f) {
  ClearMessageArea(f);
  WriteText(f.screen, tr("Invalid number."));
  f.infoAreaFree = false;
}

}  // namespace

void ChangeSwitches(Filer& f) {
  SaveScreen(f);
  std::uint8_t key = 0;
  while (key != keycode::Esc && key != 'Q' && key != 'q') {
    int cursor = kFirstSwitchLine;
    ChooseInPopup(f, CurrentWindow(f), [&f](ChoiceList& list) { FillSwitches(f, list); },
                  kFirstSwitchLine, kQuitLine, cursor, key);
    if (key == keycode::CR || key == keycode::Space) key = SwitchKeyOfLine(cursor);
    Toggle(f, key);
  }
  RestoreScreen(f);
  f.infoAreaFree = true;
}

void ChangeOptions(Filer& f) {
  SaveScreen(f);
  std::uint8_t key = 0;
  int cursor = 3;
  ChooseInPopup(f, OtherWindow(f), FillOptions, 3, 6, cursor, key);
  if (key == keycode::CR) key = std::uint8_t('1' + cursor - 3);
  bool valid = true;
  switch (key) {
    case '1': EditOption(f, kSortLines, opt::SortOrder); break;
    case '2': EditOption(f, kCompareLines, opt::CompareOptions); break;
    case '3': SetBatchHeader(f); break;
    case '4': valid = SetCopyOption(f); break;
    default: break;
  }
  RestoreScreen(f);
  f.infoAreaFree = true;
  if (!valid) ReportInvalidNumber(f);
}

}  // namespace kd
