/*
 * Writes text into a rectangular window of the screen, keeping its own cursor and colour in the
 * console state. Window edges are 1-based screen positions and the cursor is 1-based within the
 * window, while the video calls take 0-based rows and columns. The text writers move the state's
 * cursor as they go, wrapping at the right edge and scrolling at the bottom, and put the BIOS
 * cursor there once at the end. Code that moves the cursor by other means has to do the same, or
 * the visible cursor lags behind.
 */
#include "console/console.h"

#include <algorithm>
#include <string>

namespace kd {

namespace {

// The console cursor onto the BIOS cursor, so the visible cursor follows.
void PlaceBiosCursor(Console& console) {
  const ConsoleState& c = console.state;
  // Two 1-based values are added, hence the 2: a window top of 5 with cursorY 1 gives row 4.
  console.video.setCursor(c.window.top + c.cursorY - 2, c.window.left + c.cursorX - 2);
}

void ScrollWindowUp(Console& console) {
  const ScreenRect& w = console.state.window;
  console.video.scrollUp(w.top - 1, w.left - 1, w.bottom - 1, w.right - 1, 1, console.state.attr);
}

void LineFeed(Console& console) {
  ConsoleState& c = console.state;
  // The column stays as it is; only a carriage return resets it, which is why WriteLine sends both
  // codes.
  if (c.cursorY < c.window.height()) {
    ++c.cursorY;
  } else {
    ScrollWindowUp(console);
  }
}

// 7 bell, 8 back, 10 line feed, 13 carriage return; every other byte is a character.
bool IsControl(std::uint8_t ch) { return ch <= 13 && ((0x2580u >> ch) & 1); }

void PutControl(Console& console, std::uint8_t ch) {
  ConsoleState& c = console.state;
  switch (ch) {
    case 7: console.keyboard->beep(800, 120); return;
    case 8:
      // Moves without erasing, and stops at column 1 instead of going back to the row above.
      if (c.cursorX > 1) --c.cursorX;
      return;
    case 10: LineFeed(console); return;
    default: c.cursorX = 1; return;
  }
}

// The characters from the cursor up to the next control code or the
// window's right edge, stored in one call; returns how many it took.
std::size_t PutRun(Console& console, std::string_view text) {
  ConsoleState& c = console.state;
  // At least 1, so the run takes a character and the loop in WriteText advances.
  std::size_t room = std::size_t(std::max(c.window.width() - c.cursorX + 1, 1));
  std::size_t end = std::min(text.size(), room), n = 0;
  while (n < end && !IsControl(static_cast<std::uint8_t>(text[n]))) ++n;
  console.video.writeCells(c.window.top + c.cursorY - 2, c.window.left + c.cursorX - 2, text.substr(0, n),
                           c.attr);
  c.cursorX += int(n);
  // The wrap happens as soon as the last column is filled: 80 characters in an 80-column window
  // leave the cursor on the next row, and a following CR LF moves down once more.
  if (c.cursorX > c.window.width()) {
    c.cursorX = 1;
    LineFeed(console);
  }
  return n;
}

}  // namespace

void SetWindow(Console& console, int left, int top, int right, int bottom) {
  ConsoleState& c = console.state;
  // A rectangle that is inverted or off the screen is ignored, leaving window and cursor
  // unchanged.
  if (left < 1 || left > right || right > c.columns) return;
  if (top < 1 || top > bottom || bottom > c.rows) return;
  c.window = ScreenRect{left, top, right, bottom};
  c.cursorX = c.cursorY = 1;
  PlaceBiosCursor(console);
}

void MoveTo(Console& console, int x, int y) {
  ConsoleState& c = console.state;
  if (x < 1 || x > c.window.width() || y < 1 || y > c.window.height()) return;
  c.cursorX = x;
  c.cursorY = y;
  PlaceBiosCursor(console);
}

int CursorX(const Console& console) { return console.state.cursorX; }
int CursorY(const Console& console) { return console.state.cursorY; }

void WriteText(Console& console, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto ch = static_cast<std::uint8_t>(text[i]);
    if (IsControl(ch)) {
      PutControl(console, ch);
      ++i;
    } else {
      i += PutRun(console, text.substr(i));
    }
  }
  PlaceBiosCursor(console);
}

void WriteChar(Console& console, char c) { WriteText(console, std::string_view(&c, 1)); }

void WriteHostText(Console& console, std::string_view host) {
  ConsoleState& c = console.state;
  while (!host.empty()) {
    int room = std::max(c.window.width() - c.cursorX + 1, 1);
    int row = c.window.top + c.cursorY - 2, col = c.window.left + c.cursorX - 2;
    std::size_t used = 0;
    int cells = console.video.writeHostText(row, col, room, host, c.attr, &used);
    // Nothing fitted in the rest of the row. It is blanked and counted as written, so the wrap
    // below runs and the next pass has the full width. At column 1 that cannot help, so the
    // remaining text is dropped rather than looping forever.
    if (cells == 0) {
      if (c.cursorX == 1) break;  // a piece wider than the whole window
      console.video.writeCells(row, col, Spaces(room), c.attr);
      cells = room;
    }
    host.remove_prefix(used);
    c.cursorX += cells;
    if (c.cursorX > c.window.width()) {
      c.cursorX = 1;
      LineFeed(console);
    }
  }
  PlaceBiosCursor(console);
}

void WriteReadable(Console& console, std::string_view text, bool host) {
  if (host) {
    WriteHostText(console, text);
  } else {
    WriteText(console, text);
  }
}

void WriteNumber(Console& console, std::int64_t n) { WriteText(console, std::to_string(n)); }

void WriteLine(Console& console, std::string_view text) {
  WriteText(console, text);
  WriteText(console, "\r\n");
}

std::string_view Spaces(int n) {
  static const std::string kSpaces(256, ' ');
  return std::string_view(kSpaces).substr(0, std::clamp(n, 0, 256));
}

void WriteSpaces(Console& console, int n) {
  // Spaces gives at most 256 at a time: 600 goes out as 256, 256 and 88.
  for (; n > 0; n -= 256) WriteText(console, Spaces(n));
}

void ClearArea(Console& console) {
  ConsoleState& c = console.state;
  const ScreenRect& w = c.window;
  // A count of 0 blanks the whole rectangle, as in the BIOS scroll call.
  console.video.scrollUp(w.top - 1, w.left - 1, w.bottom - 1, w.right - 1, 0, c.attr);
  c.cursorX = c.cursorY = 1;
  PlaceBiosCursor(console);
}

void InsertLine(Console& console) {
  const ConsoleState& c = console.state;
  const ScreenRect& w = c.window;
  // Rows from the cursor down shift by one and the window's bottom row is lost; the cursor stays
  // put.
  console.video.scrollDown(w.top + c.cursorY - 2, w.left - 1, w.bottom - 1, w.right - 1, 1, c.attr);
}

void DeleteLine(Console& console) {
  const ConsoleState& c = console.state;
  const ScreenRect& w = c.window;
  console.video.scrollUp(w.top + c.cursorY - 2, w.left - 1, w.bottom - 1, w.right - 1, 1, c.attr);
}

std::uint8_t ColourAttribute(std::uint16_t value) {
  std::uint8_t blink = (value & 0x80) ? 0x80 : 0;
  // Either of bits 5 and 6 selects reverse: the low three bits become the background under a black
  // foreground, so 0x47 gives 0x70. Otherwise the low four bits are the foreground on black, and
  // 0x1E gives 0x0E.
  if (value & 0x60) return static_cast<std::uint8_t>(((value & 7) << 4) | blink);
  return static_cast<std::uint8_t>((value & 0x0F) | blink);
}

void SetColour(Console& console, std::uint16_t value) { console.state.attr = ColourAttribute(value); }
void SetAttribute(Console& console, std::uint8_t attr) { console.state.attr = attr; }
void SetCursorShape(Console& console, std::uint16_t shape) { console.video.setCursorShape(shape); }

void ResetConsole(Console& console) {
  Video& v = console.video;
  ConsoleState& c = console.state;
  int rows = BiosRows(v), columns = BiosColumns(v);
  c.window = ScreenRect{1, 1, std::max(columns, 1), std::max(rows == 0 ? 25 : rows, 1)};
  // Takes over the cursor where the BIOS has it; the window must be set first, since its size
  // bounds the clamp.
  c.cursorX = std::clamp(v.cursorCol() + 1, 1, c.window.width());
  c.cursorY = std::clamp(v.cursorRow() + 1, 1, c.window.height());
  c.attr = c.startAttr & 0x7F;
}

}  // namespace kd
