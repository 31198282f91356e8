/*
 * Sets up the console at start-up and swaps whole-screen images between the video and two stored
 * buffers, one for the DOS screen and one for the filer's. ShowDosScreen and ShowFilerScreen work
 * as a pair: the first saves the filer's image before it covers it, the second brings that image
 * back. Palette register 0 changes along with the screens, so its start-up value has to be saved
 * before the filer sets its own.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/listing_storage.h"
#include "model/screen_buffers.h"
#include "model/settings.h"

namespace kd {

namespace {

// A whole-screen image: the cell bytes of the text buffer and a screen
// buffer, as many as both hold. The buffers are sized for the screen at
// start-up, so the whole screen fits.
std::size_t ImageBytes(const Video& v, std::span<std::uint8_t> buffer) {
  // A cell is two bytes, so an odd size is rounded down: 4001 bytes give 4000 and no half cell is
  // copied.
  return std::min(buffer.size(), v.textBufferBytes()) & ~std::size_t(1);
}

void CopyToBuffer(Console& screen, std::span<std::uint8_t> buffer) {
  Video& v = screen.video;
  std::size_t bytes = ImageBytes(v, buffer);
  if (bytes == 0) return;
  // A double-byte system goes through the video's cell calls, which count cells and not bytes;
  // otherwise the text buffer is copied directly.
  if (screen.doubleByte) {
    v.readCells(reinterpret_cast<Cell*>(buffer.data()), bytes / 2);
  } else {
    std::memcpy(buffer.data(), v.textBuffer(), bytes);
  }
}

void CopyToScreen(Console& screen, std::span<std::uint8_t> buffer) {
  Video& v = screen.video;
  std::size_t bytes = ImageBytes(v, buffer);
  if (bytes == 0) return;
  if (screen.doubleByte) {
    v.pushCells(reinterpret_cast<const Cell*>(buffer.data()), bytes / 2);
  } else {
    std::memcpy(v.textBuffer(), buffer.data(), bytes);
  }
}

// With the switch off the register keeps the value it has.
void SetPalette0FromSettings(Console& screen) {
  if (screen.settings.on(sw::BackgroundColour))
    screen.video.setPalette0(static_cast<std::uint8_t>(screen.settings.number(num::PaletteValue)));
}

// The saved screen, its pages mapped.
std::span<std::uint8_t> DosScreen(const Screens& s) {
  MapScreens(s.storage, s.ems);
  return DosScreenBuffer(s.storage, s.memory);
}

std::span<std::uint8_t> FilerScreen(const Screens& s) {
  MapScreens(s.storage, s.ems);
  return FilerScreenBuffer(s.storage, s.memory);
}

}  // namespace

void ReadStartupConsole(Console& screen) {
  Video& v = screen.video;
  ConsoleState& c = screen.state;
  // The video counts rows and columns from 0 and the console from 1: a cursor in column 0 is
  // stored as 1.
  c.startCursorColumn = v.cursorCol() + 1;
  c.startCursorRow = v.cursorRow() + 1;
  c.startVideoMode = v.dataVideoMode();
  c.filerVideoMode = c.startVideoMode;
  c.startAttr = v.readCell(v.cursorRow(), v.cursorCol()).attr;
  c.rows = BiosRows(v);
  c.columns = BiosColumns(v);
  ResetConsole(screen);
  // Set after the reset, so the console goes on from where DOS left the cursor.
  c.cursorX = c.startCursorColumn;
  c.cursorY = c.startCursorRow;
  SetColour(screen, colour::BrightWhite);
}

void SaveDosScreen(const Screens& s) { CopyToBuffer(s.screen, DosScreen(s)); }

void SetUpPalette(Console& screen) {
  // Must come before the change below, or RestorePalette0 would put back the filer's colour and
  // not the one from start-up.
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

void SaveScreen(const Screens& s) { CopyToBuffer(s.screen, FilerScreen(s)); }

void RestoreScreen(const Screens& s) {
  ResetConsole(s.screen);
  CopyToScreen(s.screen, FilerScreen(s));
  SetColour(s.screen, colour::BrightWhite);
  SetCursorShape(s.screen, cursor_shape::Hidden);
}

void ShowDosScreen(const Screens& s) {
  // Must come first: the copy below overwrites the screen, and ShowFilerScreen can only bring back
  // what was saved here.
  SaveScreen(s);
  RestorePalette0(s.screen);
  ResetConsole(s.screen);
  CopyToScreen(s.screen, DosScreen(s));
  ConsoleState& c = s.screen.state;
  // The video cursor and the console's own position are set together, 0-based and 1-based, so that
  // later output continues at the cursor shown.
  s.screen.video.setCursor(c.startCursorRow - 1, c.startCursorColumn - 1);
  c.cursorX = c.startCursorColumn;
  c.cursorY = c.startCursorRow;
  SetCursorShape(s.screen, cursor_shape::Block);
  s.screen.video.showDosScreen(true);
}

void ShowFilerScreen(const Screens& s) {
  s.screen.video.showDosScreen(false);
  RestoreScreen(s);
  SetPalette0FromSettings(s.screen);
}

void KeepDosScreenInView(Console& screen, bool kept) { screen.video.showDosScreen(kept); }

void RestorePalette0(Console& screen) { screen.video.setPalette0(screen.state.savedPalette0); }

}  // namespace kd
