#include "commands/help/help_screens.h"

#include <optional>
#include <string>

#include "base/text.h"
#include "commands/command_keys.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/command_names.h"
#include "model/filer.h"
#include "model/key_codes.h"
#include "model/tables.h"

namespace kd {

namespace {

constexpr int kHelpRow = 5;           // the command table row of HELP
constexpr int kInternalPageEnd = 14;  // a page of internal commands ends below this row
constexpr int kExternalPageEnd = 13;
constexpr std::size_t kTitleShown = 21;

// The help's box stands over the other window as a screen layer while it
// is shown; a command run from a page runs without it.
struct HelpPage {
  Filer& f;
  CommandKeys& keys;
  std::optional<ScopedLayer> box = {};
  bool commandRan = false;
};

bool IsHelpKey(const ConfigTables& tables, std::uint8_t key, std::uint8_t mods) {
  const CommandEntry& row = tables.command(kHelpRow);
  return key == keycode::Help || (row.first.bound() && row.first.matches(mods, key)) ||
         (row.second.bound() && row.second.matches(mods, key));
}

// The page-end prompt. Esc, Enter and the HELP key come back as they are;
// a key bound to a command runs it over the filer's screen (the help gone
// first) and ends the help; any other key turns the page.
std::uint8_t HelpPause(HelpPage& page) {
  Filer& f = page.f;
  WriteText(f.screen, tr("Hit HELP Key"));
  if (f.settings.on(sw::Clock)) f.console.clockRequested = true;
  std::uint8_t key = UpperByte(WaitKey(f.screen));
  std::uint8_t mods = f.console.lastModifiers;
  if (key == keycode::Esc || key == keycode::CR || IsHelpKey(f.tables, key, mods)) return key;
  RestoreScreen(f.screens());
  page.box.reset();
  if (page.keys.run(key, mods)) {
    page.commandRan = true;
    return keycode::Esc;
  }
  SaveScreen(f.screens());
  return key;
}

// The box with its title and an empty page; also after a page-turning key,
// which took the box away to look for a command.
void ReopenHelp(HelpPage& page) {
  Filer& f = page.f;
  if (!page.box) page.box.emplace(f.screen, ScreenLayer::Place::Popup, OtherWindow(f.state()));
  OpenPopup(f.screen, OtherWindow(f.state()));
  SetColour(f.screen, f.settings.number(num::TitleColour));
  WriteLine(f.screen, tr("HELP"));
  SetColour(f.screen, f.settings.number(num::TextColour));
  OpenPopupInside(f.screen, OtherWindow(f.state()));
  ClearArea(f.screen);
}

// After a line: at the page's end, the prompt; false when the help ends.
bool NextLine(HelpPage& page, int pageEnd) {
  if (CursorY(page.f.screen) <= pageEnd) return true;
  if (HelpPause(page) == keycode::Esc) return false;
  ReopenHelp(page);
  return true;
}

std::string Binding(const KeyBinding& b) { return std::string(1, ModifierLabel(b.mods)) + KeyLabel(b.key); }

bool ListInternal(HelpPage& page) {
  Filer& f = page.f;
  WriteLine(f.screen, tr("INNER COMMANDS ---"));
  for (int row = 1; row < kInternalCommands; ++row) {
    std::string_view name = CommandName(row);
    if (!name.empty()) {
      const CommandEntry& e = f.tables.command(row);
      WriteText(f.screen, Binding(e.first) + " " + Binding(e.second));
      MoveTo(f.screen, 16, CursorY(f.screen));
      WriteLine(f.screen, name);
    }
    if (!NextLine(page, kInternalPageEnd)) return false;
  }
  return true;
}

bool ListExternal(HelpPage& page) {
  Filer& f = page.f;
  WriteLine(f.screen, tr("EXT COMMANDS ---"));
  for (int r = 1; r <= kExternalCommands; ++r) {
    const ExternalCommand& e = f.tables.externalCommand(r);
    if (!e.command.empty()) {
      WriteText(f.screen, Binding(e.binding));
      int y = CursorY(f.screen);
      if (e.mask.view() != ".*") {
        MoveTo(f.screen, 8, y);
        WriteText(f.screen, e.mask.view());
      }
      MoveTo(f.screen, 13, y);
      std::string_view text = e.title.empty() ? e.command.view() : e.title.view();
      WriteLine(f.screen, text.substr(0, kTitleShown));
    }
    if (!NextLine(page, kExternalPageEnd)) return false;
  }
  return true;
}

// Between the two lists and at the end: the prompt whatever the cursor.
bool Pause(HelpPage& page) {
  if (HelpPause(page) == keycode::Esc) return false;
  ReopenHelp(page);
  return true;
}

}  // namespace

void Help(Filer& f, CommandKeys& keys) {
  HelpPage page{f, keys};
  SaveScreen(f.screens());
  ReopenHelp(page);
  bool shown = ListInternal(page) && Pause(page) && ListExternal(page);
  if (shown) HelpPause(page);
  if (!page.commandRan) RestoreScreen(f.screens());
}

}  // namespace kd
