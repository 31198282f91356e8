// The frame renderer: a pure function from the frame last sent to the
// terminal and the new frame to the bytes that turn one into the other.
// Only cells that changed are sent; every cell goes out as a glyph, never
// as its raw byte, so screen contents can never steer the terminal.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bios/video.h"
#include "machine/term/charset.h"

namespace kd {

// What the screen shows: the video BIOS state at one moment.
struct Frame {
  int rows = 0, columns = 0;
  std::vector<Cell> cells;  // rows x columns
  int cursorRow = 0, cursorCol = 0;
  std::uint16_t cursorShape = 0x0607;
  bool doubleByte = false;  // Shift-JIS cells (DOS/V) instead of code page 437
  std::uint8_t palette0 = 0;
  // The host text that shows over its cells, by row and column.
  std::vector<HostRun> hostRuns;

  static Frame of(const Video& video);
  const Cell& at(int row, int col) const { return cells[row * columns + col]; }
};

// The control strings that differ between terminals (from terminfo).
struct TerminalControls {
  std::string hideCursor = "\x1b[?25l";
  std::string showCursor = "\x1b[?25h";
  std::string blockCursor = "\x1b[1 q";  // empty: the terminal has no shapes
  std::string underlineCursor = "\x1b[3 q";
  bool palette = true;  // colour 0 may be redefined (OSC 4)
  // False: no colour sequences at all (a terminal of fewer than 8 colours,
  // or NO_COLOR); attributes become reverse video, bold and blink.
  bool colour = true;
  Charset charset = Charset::Utf8;  // what the locale lets the terminal show
};

enum class CursorLook { Hidden, Block, Underline };
CursorLook cursorLook(std::uint16_t shape);

// last == nullptr: nothing is known of the terminal; everything is drawn.
std::string renderFrame(const Frame* last, const Frame& next, const TerminalControls& controls);

// The glyph shown for one cell or cell pair, for tests and the benchmark.
struct Glyph {
  int col = 0;
  int cells = 1;  // 2: a double-byte pair
  char32_t codePoint = ' ';
  std::uint8_t attr = 0x07;
  bool narrowPair = false;  // a pair whose character the terminal draws in one column
  // Host text: the UTF-8 sent for this glyph in place of codePoint (a
  // character with its combining marks, or an escape), `cells` wide. It
  // points into the frame's host runs.
  std::string_view host = {};
};
std::vector<Glyph> rowGlyphs(const Frame& frame, int row);

// A row as it goes to the terminal when it holds narrow pairs (a pair of
// cells whose character, such as "±", Cyrillic or Greek letters or "①",
// the terminal draws in one column): such a character takes its first
// cell and a blank its second, so every glyph stands in its own cell's
// column and the row keeps the terminal's width whatever it holds. The
// blank comes first in the list. Returns the glyphs unchanged when the row
// has no narrow pair.
std::vector<Glyph> terminalRow(std::vector<Glyph> glyphs);
bool hasNarrowPair(const std::vector<Glyph>& glyphs);

}  // namespace kd
