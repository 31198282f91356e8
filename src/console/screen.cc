#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/screen_buffers.h"
#include "model/settings.h"

namespace kd {

namespace {

Video& VideoOf(Filer& f) { return f.machine.video; }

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
  if (f.doubleByte()) {
    v.readCells(reinterpret_cast<Cell*>(buffer.data()), bytes / 2);
  } else {
    std::memcpy(buffer.data(), v.textBuffer(), bytes);
  }
}

void CopyToScreen(Filer& f, std::span<std::uint8_t> buffer) {
  Video& v = VideoOf(f);
  std::size_t bytes = ImageBytes(f, buffer);
  if (bytes == 0) return;
  if (f.doubleByte()) {
    v.pushCells(reinterpret_cast<const Cell*>(buffer.data()), bytes / 2);
  } else {
    std::memcpy(v.textBuffer(), buffer.data(), bytes);
  }
}

void SetPalette0FromSettings(Console& screen) {
  if (screen.settings.on(sw::BackgroundColour))
    screen.video.setPalette0(static_cast<std::uint8_t>(screen.settings.number(num::PaletteValue)));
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
  ResetConsole(f.screen);
  c.cursorX = c.startCursorColumn;
  c.cursorY = c.startCursorRow;
  SetColour(f.screen, colour::BrightWhite);
}

void SaveDosScreen(Filer& f) {
  MapScreens(f.storage, f.machine.ems);
  CopyToBuffer(f, DosScreenBuffer(f.storage, f.machine.memory));
}

void SetUpPalette(Console& screen) {
  screen.state.savedPalette0 = screen.video.palette0();
  SetPalette0FromSettings(screen);
}

void SetUpScreen(Console& screen) {
  ConsoleState& c = screen.state;
  c.rows = BiosRows(screen.video);
  c.columns = BiosColumns(screen.video);
  SetWindow(screen, 1, 1, c.columns, c.rows);
  SetColour(screen, colour::BrightWhite);
  ClearArea(screen);
  SetCursorShape(screen, cursor_shape::Hidden);
}

void SaveScreen(Filer& f) {
  MapScreens(f.storage, f.machine.ems);
  CopyToBuffer(f, FilerScreenBuffer(f.storage, f.machine.memory));
}

void RestoreScreen(Filer& f) {
  ResetConsole(f.screen);
  MapScreens(f.storage, f.machine.ems);
  CopyToScreen(f, FilerScreenBuffer(f.storage, f.machine.memory));
  SetColour(f.screen, colour::BrightWhite);
  SetCursorShape(f.screen, cursor_shape::Hidden);
}

void ShowDosScreen(Filer& f) {
  SaveScreen(f);
  RestorePalette0(f.screen);
  ResetConsole(f.screen);
  MapScreens(f.storage, f.machine.ems);
  CopyToScreen(f, DosScreenBuffer(f.storage, f.machine.memory));
  ConsoleState& c = f.console;
  VideoOf(f).setCursor(c.startCursorRow - 1, c.startCursorColumn - 1);
  c.cursorX = c.startCursorColumn;
  c.cursorY = c.startCursorRow;
  SetCursorShape(f.screen, cursor_shape::Block);
  VideoOf(f).showDosScreen(true);
}

void ShowFilerScreen(Filer& f) {
  VideoOf(f).showDosScreen(false);
  RestoreScreen(f);
  SetPalette0FromSettings(f.screen);
}

void KeepDosScreenInView(Console& screen, bool kept) { screen.video.showDosScreen(kept); }

void RestorePalette0(Console& screen) { screen.video.setPalette0(screen.state.savedPalette0); }

}  // namespace kd
