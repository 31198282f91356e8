#include "commands/view/view_file.h"

#include <string>

#include "commands/command_keys.h"
#include "commands/info/file_info.h"
#include "commands/view/view_text.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/filer.h"

namespace kd {

namespace {

constexpr int kViewFileRow = 29;      // the command table row of VIEW FILE
constexpr int kNumberedColumns = 87;  // from this width on, lines are numbered

struct Viewer {
  Filer& f;
  ViewText& text;
  CommandKeys& keys;
  int header = 0;   // rows of the filer kept above the viewer
  int top = 1;      // the line on the first text row
  int pending = 1;  // the first line of the page not yet drawn complete
  bool redraw = true;
  bool commandRan = false;

  int rows() const { return f.console.rows; }
  int columns() const { return f.console.columns; }
  int textRows() const { return rows() - 3 - header; }
  bool numbered() const { return columns() >= kNumberedColumns; }
};

std::string Ruler(int columns) {
  std::string ruler;
  if (columns >= kNumberedColumns) ruler += "=====[";
  for (int k = 1; k <= 8; ++k) ruler += "----^----" + std::to_string(k % 10);
  if (columns >= kNumberedColumns) ruler += "]" + std::string(std::size_t(columns - kNumberedColumns), '=');
  return ruler;
}

void DrawHeading(Viewer& v) {
  Filer& f = v.f;
  ClearScreenFrom(f.screen, v.header + 1);
  SetColour(f.screen, f.settings.number(num::TitleColour));
  // The file by its host names, as the file information names it.
  Dos::Readable path = CursorPathText(f.machine.dos, f.screen, f.startup.longNames,
                                      CurrentFile(f.state()).view(), v.columns() - 7);
  WriteText(f.screen, "Path:");
  WriteReadable(f.screen, path.text, path.host);
  WriteLine(f.screen);
  SetColour(f.screen, f.settings.number(num::FrameColour));
  WriteText(f.screen, Ruler(v.columns()));
}

// The text window: from the first text row to the bottom, one row more
// than the text rows, so writing the last row never scrolls.
void OpenText(Viewer& v) { OpenScreenFrom(v.f.screen, v.header + 3); }
void OpenScrollRows(Viewer& v) { SetWindow(v.f.screen, 1, v.header + 3, v.columns(), v.rows() - 1); }

void DrawLineAt(Viewer& v, int row, int n) {
  Filer& f = v.f;
  OpenText(v);
  MoveTo(f.screen, 1, row);
  if (v.numbered()) {
    SetColour(f.screen, f.settings.number(num::TitleColour));
    std::string number = std::to_string(n);
    WriteText(f.screen, std::string(number.size() < 5 ? 5 - number.size() : 0, ' ') + number + ":");
  }
  SetColour(f.screen, f.settings.number(num::TextColour));
  WriteText(f.screen, v.text.line(n).view());
}

int PageEnd(const Viewer& v) { return v.top + v.textRows() - 1; }

void DrawPage(Viewer& v) {
  OpenText(v);
  ClearArea(v.f.screen);
  int last = std::min(PageEnd(v), v.text.lineCount());
  for (int n = v.top; n <= last; ++n) DrawLineAt(v, n - v.top + 1, n);
  v.pending = v.top;
  while (v.pending <= last && v.text.complete(v.pending)) ++v.pending;
}

// A line of the page that was drawn while it was still being read is drawn
// again once it is complete, however many bytes that took.
void DrawCompletedLines(Viewer& v) {
  if (v.redraw) return;
  v.pending = std::max(v.pending, v.top);
  while (v.pending <= PageEnd(v) && v.text.complete(v.pending)) {
    DrawLineAt(v, v.pending - v.top + 1, v.pending);
    ++v.pending;
  }
}

void ReadOne(Viewer& v) {
  v.text.readOne();
  DrawCompletedLines(v);
}

bool BackOneLine(Viewer& v) {
  if (v.top <= 1) return false;
  OpenScrollRows(v);
  InsertLine(v.f.screen);
  --v.top;
  DrawLineAt(v, 1, v.top);
  return true;
}

bool ForwardOneLine(Viewer& v) {
  ReadOne(v);
  int below = v.top + v.textRows();
  if (!v.text.complete(below)) return false;
  OpenScrollRows(v);
  DeleteLine(v.f.screen);
  ++v.top;
  DrawLineAt(v, v.textRows(), below);
  v.pending = std::max(v.pending, below + 1);
  return true;
}

// The filer under the viewer is drawn again first, and saved again, so
// the end of the viewer brings back a screen of the new size.
void RedrawAtNewSize(Viewer& v) {
  SaveScreen(v.f.screens());
  DrawHeading(v);
  if (!v.redraw) DrawPage(v);
}

void StartFromTop(Viewer& v) {
  OpenText(v);
  ClearArea(v.f.screen);
  v.text.startFromTop();
  v.redraw = true;
}

// The first screen comes once that many lines are read, or the whole file;
// and at the latest after the first 64 KiB, so a file of bytes that make no
// lines (carriage returns, backspaces) is not read to its end before a key
// is heard; the lines of the page are drawn as they complete after that.
constexpr std::int64_t kFirstScreenBytes = 16 * kViewBlock;
bool FirstScreenDue(Viewer& v) {
  return v.text.ended() || v.text.lineCount() >= v.rows() || v.text.bytesRead() >= kFirstScreenBytes;
}

bool IsEndKey(const ConfigTables& tables, std::uint8_t key) {
  const CommandEntry& row = tables.command(kViewFileRow);
  return key == keycode::Esc || key == keycode::CR || key == 'Q' ||
         (row.first.bound() && key == row.first.key) || (row.second.bound() && key == row.second.key);
}

struct Key {
  std::uint8_t code = 0;
  std::uint8_t mods = 0;
};

Key ReadKey(Console& screen) {
  Key k;
  k.code = WaitKey(screen);
  if (k.code >= 'a' && k.code <= 'z') k.code = std::uint8_t(k.code - 0x20);
  k.mods = screen.state.lastModifiers;
  if (screen.settings.on(sw::DiamondKeys)) TranslateDiamond(k.mods, k.code);
  return k;
}

bool ShiftHeld(Console& screen) {
  return ModifiersFromShiftState(screen.keyboard->shiftState()) & mods::Shift;
}

// One step, then again while Shift is held and the step went; a key that
// comes meanwhile takes the place of the current one.
bool Scroll(Viewer& v, Key& key, bool (*step)(Viewer&)) {
  for (;;) {
    bool moved = step(v);
    if (KeyAvailable(v.f.screen)) {
      key = ReadKey(v.f.screen);
      return true;
    }
    if (!moved || !ShiftHeld(v.f.screen)) return false;
  }
}

// Handles the key; true when another key took its place.
bool HandleKey(Viewer& v, Key& key) {
  switch (key.code) {
    case keycode::Up:
    case keycode::PgDn: return Scroll(v, key, BackOneLine);
    case keycode::Down:
    case keycode::PgUp: return Scroll(v, key, ForwardOneLine);
    case '4':
    case '8':
      v.text.setTabWidth(key.code - '0');
      StartFromTop(v);
      return false;
    default:
      if (!v.f.settings.on(sw::ViewerPassesKeys) || IsEndKey(v.f.tables, key.code)) return false;
      if (v.keys.runExternal(key.code, key.mods)) v.commandRan = true;
      return false;
  }
}

// The idle turn reads on through the block in hand, so a waiting filer
// costs the host one wait per block and none per character.
void ReadOn(Viewer& v) {
  for (std::size_t i = 0; i < kViewBlock && !v.text.ended(); ++i) ReadOne(v);
}

// One character a turn; then the first screen once it is due, and a key:
// the one that took the place of the last, or one that waits.
void Run(Viewer& v) {
  Key key;
  bool haveKey = false;
  for (;;) {
    ReadOne(v);
    if (v.redraw) {
      if (!FirstScreenDue(v)) continue;
      v.redraw = false;
      v.top = 1;
      DrawPage(v);
    }
    if (ScreenSizeChanged(v.f.screen)) RedrawForNewSize(v.f.screen);
    if (!haveKey) {
      if (!KeyAvailable(v.f.screen)) {
        if (v.text.ended())
          v.f.machine.keyboard->waitIdle(1000);
        else
          ReadOn(v);
        continue;
      }
      key = ReadKey(v.f.screen);
    }
    if (IsEndKey(v.f.tables, key.code)) return;
    haveKey = HandleKey(v, key);
    if (v.commandRan) return;
  }
}

void RedrawWindows(const WindowDisplay& d) {
  ClearScreenFrom(d.screen, 6);
  DrawWindow(d, kWindow1);
  DrawWindow(d, kWindow2);
}

void CannotOpen(Viewer& v) {
  Filer& f = v.f;
  SetColour(f.screen, f.settings.number(num::EndOfDirColour));
  WriteLine(f.screen);
  WriteText(f.screen, tr(" Can't open file ...."));
}

// The message is also left in the message area once the screen is back,
// where it stays until the next key.
void ReportCannotOpen(Console& screen) {
  ClearMessageArea(screen);
  SetColour(screen, screen.settings.number(num::EndOfDirColour));
  WriteText(screen, tr(" Can't open file ...."));
  SetColour(screen, screen.settings.number(num::TextColour));
  Beep(screen);
}

}  // namespace

void ViewFile(Filer& f, CommandKeys& keys) {
  FarPtr store = DosAllocOrExit(f.machine.dos, f.storage, kViewStoreBytes);
  FarPtr buffer = DosAllocOrExit(f.machine.dos, f.storage, kViewBlock);
  SaveScreen(f.screens());
  int header = f.settings.on(sw::ViewerPassesKeys) ? 5 : 0;
  std::uint16_t handle = 0;
  DosError opened = f.machine.dos.open(CurrentFile(f.state()).view(), open_mode::Read, handle);
  ViewText text(f.machine.dos, handle, reinterpret_cast<ViewLine*>(f.machine.memory.at(store)),
                f.machine.memory.at(buffer));
  Viewer v{f, text, keys, header};
  ScopedLayer screen(f.screen, [&v] { RedrawAtNewSize(v); });
  DrawHeading(v);
  if (ok(opened)) {
    StartFromTop(v);
    Run(v);
  } else {
    CannotOpen(v);
  }
  RestoreScreen(f.screens());
  if (v.commandRan) RedrawWindows(f.display());
  if (!ok(opened)) ReportCannotOpen(f.screen);
  DosFree(f.machine.dos, f.storage, buffer);
  DosFree(f.machine.dos, f.storage, store);
  if (ok(opened)) f.machine.dos.close(handle);
}

}  // namespace kd
