#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/settings.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/screen_buffers.h"

namespace kd {

namespace {

Video& VideoOf(Filer& f) { return f.machine.video; }

// The console cursor onto the BIOS cursor, so the visible cursor follows.
void PlaceBiosCursor(Filer& f) {
  const ConsoleState& c = f.console;
  VideoOf(f).setCursor(c.window.top + c.cursorY - 2, c.window.left + c.cursorX - 2);
}

int BiosRows(const Video& v) { return v.dataRowsMinusOne() + 1; }
int BiosColumns(const Video& v) { return v.dataColumns(); }

void ScrollWindowUp(Filer& f) {
  const ScreenRect& w = f.console.window;
  VideoOf(f).scrollUp(w.top - 1, w.left - 1, w.bottom - 1, w.right - 1, 1, f.console.attr);
}

void LineFeed(Filer& f) {
  ConsoleState& c = f.console;
  if (c.cursorY < c.window.height()) {
    ++c.cursorY;
  } else {
    ScrollWindowUp(f);
  }
}

void PutChar(Filer& f, std::uint8_t ch) {
  ConsoleState& c = f.console;
  switch (ch) {
    case 7: f.machine.keyboard->beep(800, 120); return;
    case 8: if (c.cursorX > 1) --c.cursorX; return;
    case 10: LineFeed(f); return;
    case 13: c.cursorX = 1; return;
    default: break;
  }
  VideoOf(f).writeCell(c.window.top + c.cursorY - 2, c.window.left + c.cursorX - 2, ch, c.attr);
  if (++c.cursorX > c.window.width()) {
    c.cursorX = 1;
    LineFeed(f);
  }
}

// A whole-screen image: the cell bytes of the text buffer and a screen
// buffer, as many as both hold. The buffers are sized for the screen at
// start-up, so the whole screen fits.
std::size_t ImageBytes(Filer& f, std::span<std::uint8_t> buffer) {
  return std::min(buffer.size(), VideoOf(f).textBufferBytes()) & ~std::size_t(1);
}

void CopyToBuffer(Filer& f, std::span<std::uint8_t> buffer) {
  Video& v = VideoOf(f);
  std::size_t bytes = ImageBytes(f, buffer);
  if (bytes == 0) return;
  if (IsDoubleByteSystem(f)) {
    v.readCells(reinterpret_cast<Cell*>(buffer.data()), bytes / 2);
  } else {
    std::memcpy(buffer.data(), v.textBuffer(), bytes);
  }
}

void CopyToScreen(Filer& f, std::span<std::uint8_t> buffer) {
  Video& v = VideoOf(f);
  std::size_t bytes = ImageBytes(f, buffer);
  if (bytes == 0) return;
  if (IsDoubleByteSystem(f)) {
    v.pushCells(reinterpret_cast<const Cell*>(buffer.data()), bytes / 2);
  } else {
    std::memcpy(v.textBuffer(), buffer.data(), bytes);
  }
}

void SetPalette0FromSettings(Filer& f) {
  if (f.settings.on(sw::BackgroundColour))
    VideoOf(f).setPalette0(static_cast<std::uint8_t>(f.settings.number(num::PaletteValue)));
}

}  // namespace

void ReadStartupConsole(Filer& f) {
  Video& v = VideoOf(f);
  ConsoleState& c = f.console;
  c.startCursorColumn = v.cursorCol() + 1;
  c.startCursorRow = v.cursorRow() + 1;
  c.startVideoMode = v.dataVideoMode();
  c.filerVideoMode = c.startVideoMode;
  c.startAttr = v.readCell(v.cursorRow(), v.cursorCol()).attr;
  c.rows = BiosRows(v);
  c.columns = BiosColumns(v);
  ResetConsole(f);
  c.cursorX = c.startCursorColumn;
  c.cursorY = c.startCursorRow;
  SetAttribute(f, 0x0F);
}

void SaveDosScreen(Filer& f) {
  MapScreens(f);
  CopyToBuffer(f, DosScreenBuffer(f));
}

void SetUpPalette(Filer& f) {
  f.console.savedPalette0 = VideoOf(f).palette0();
  SetPalette0FromSettings(f);
}

void SetUpScreen(Filer& f) {
  ConsoleState& c = f.console;
  c.rows = BiosRows(VideoOf(f));
  c.columns = BiosColumns(VideoOf(f));
  SetWindow(f, 1, 1, c.columns, c.rows);
  SetColour(f, 0x0F);
  ClearArea(f);
  SetCursorShape(f, cursor_shape::Hidden);
}

void SetWindow(Filer& f, int left, int top, int right, int bottom) {
  ConsoleState& c = f.console;
  if (left < 1 || left > right || right > c.columns) return;
  if (top < 1 || top > bottom || bottom > c.rows) return;
  c.window = ScreenRect{left, top, right, bottom};
  c.cursorX = c.cursorY = 1;
  PlaceBiosCursor(f);
}

void MoveTo(Filer& f, int x, int y) {
  ConsoleState& c = f.console;
  if (x < 1 || x > c.window.width() || y < 1 || y > c.window.height()) return;
  c.cursorX = x;
  c.cursorY = y;
  PlaceBiosCursor(f);
}

int CursorX(const Filer& f) { return f.console.cursorX; }
int CursorY(const Filer& f) { return f.console.cursorY; }

void WriteText(Filer& f, std::string_view text) {
  for (char ch : text) PutChar(f, static_cast<std::uint8_t>(ch));
  PlaceBiosCursor(f);
}

void WriteChar(Filer& f, char c) { WriteText(f, std::string_view(&c, 1)); }

void WriteNumber(Filer& f, std::int64_t n) { WriteText(f, std::to_string(n)); }

void WriteLine(Filer& f, std::string_view text) {
  WriteText(f, text);
  WriteText(f, "\r\n");
}

std::string_view Spaces(int n) {
  static const std::string kSpaces(256, ' ');
  return std::string_view(kSpaces).substr(0, std::clamp(n, 0, 256));
}

void WriteSpaces(Filer& f, int n) {
  for (; n > 0; n -= 256) WriteText(f, Spaces(n));
}

void ClearArea(Filer& f) {
  ConsoleState& c = f.console;
  const ScreenRect& w = c.window;
  VideoOf(f).scrollUp(w.top - 1, w.left - 1, w.bottom - 1, w.right - 1, 0, c.attr);
  c.cursorX = c.cursorY = 1;
  PlaceBiosCursor(f);
}

void InsertLine(Filer& f) {
  const ConsoleState& c = f.console;
  const ScreenRect& w = c.window;
  VideoOf(f).scrollDown(w.top + c.cursorY - 2, w.left - 1, w.bottom - 1, w.right - 1, 1, c.attr);
}

void DeleteLine(Filer& f) {
  const ConsoleState& c = f.console;
  const ScreenRect& w = c.window;
  VideoOf(f).scrollUp(w.top + c.cursorY - 2, w.left - 1, w.bottom - 1, w.right - 1, 1, c.attr);
}

std::uint8_t ColourAttribute(std::uint16_t value) {
  std::uint8_t blink = (value & 0x80) ? 0x80 : 0;
  if (value & 0x60) return static_cast<std::uint8_t>(((value & 7) << 4) | blink);
  return static_cast<std::uint8_t>((value & 0x0F) | blink);
}

void SetColour(Filer& f, std::uint16_t value) { f.console.attr = ColourAttribute(value); }
void SetAttribute(Filer& f, std::uint8_t attr) { f.console.attr = attr; }
void SetCursorShape(Filer& f, std::uint16_t shape) { VideoOf(f).setCursorShape(shape); }

bool IsDoubleByteSystem(const Filer& f) {
  for (auto [low, high] : f.machine.dos.leadByteRanges())
    if (low != 0 || high != 0) return true;
  return false;
}

void ResetConsole(Filer& f) {
  Video& v = VideoOf(f);
  ConsoleState& c = f.console;
  int rows = BiosRows(v), columns = BiosColumns(v);
  c.window = ScreenRect{1, 1, std::max(columns, 1), std::max(rows == 0 ? 25 : rows, 1)};
  c.cursorX = std::clamp(v.cursorCol() + 1, 1, c.window.width());
  c.cursorY = std::clamp(v.cursorRow() + 1, 1, c.window.height());
  c.attr = c.startAttr & 0x7F;
}

void SaveScreen(Filer& f) {
  MapScreens(f);
  CopyToBuffer(f, FilerScreenBuffer(f));
}

void RestoreScreen(Filer& f) {
  ResetConsole(f);
  MapScreens(f);
  CopyToScreen(f, FilerScreenBuffer(f));
  SetColour(f, 0x0F);
  SetCursorShape(f, cursor_shape::Hidden);
}

void ShowDosScreen(Filer& f) {
  SaveScreen(f);
  RestorePalette0(f);
  ResetConsole(f);
  MapScreens(f);
  CopyToScreen(f, DosScreenBuffer(f));
  ConsoleState& c = f.console;
  VideoOf(f).setCursor(c.startCursorRow - 1, c.startCursorColumn - 1);
  c.cursorX = c.startCursorColumn;
  c.cursorY = c.startCursorRow;
  SetCursorShape(f, cursor_shape::Block);
  VideoOf(f).showDosScreen(true);
}

void ShowFilerScreen(Filer& f) {
  VideoOf(f).showDosScreen(false);
  RestoreScreen(f);
  SetPalette0FromSettings(f);
}

void RestorePalette0(Filer& f) { VideoOf(f).setPalette0(f.console.savedPalette0); }

}  // namespace kd
