#include "machine/term/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

namespace kd {
namespace {

Frame blankFrame(int rows, int columns, bool doubleByte = false) {
  Frame f;
  f.rows = rows;
  f.columns = columns;
  f.cells.assign(rows * columns, Cell{});
  f.cursorShape = 0x2000;
  f.doubleByte = doubleByte;
  return f;
}

void put(Frame& f, int row, int col, std::string_view bytes, std::uint8_t attr = 0x07) {
  for (char c : bytes) f.cells[row * f.columns + col++] = Cell{static_cast<std::uint8_t>(c), attr};
}

const TerminalControls kControls;
constexpr const char* kFullStart = "\x1b[0m\x1b[H\x1b[2J";
constexpr const char* kPen07 = "\x1b[0;37;40m";

TEST(Renderer, FullRedrawDrawsControlGlyphsAndHouse) {
  Frame f = blankFrame(1, 3);
  put(f, 0, 0, "A\x01\x7f");
  EXPECT_EQ(renderFrame(nullptr, f, kControls),
            std::string(kFullStart) + kPen07 + "A\u263A\u2302" + "\x1b[?25l");
}

TEST(Renderer, BoxDrawingOfCodePage437) {
  Frame f = blankFrame(1, 4);
  put(f, 0, 0, "\xc9\xcd\xbb\xb3");
  EXPECT_EQ(renderFrame(nullptr, f, kControls),
            std::string(kFullStart) + kPen07 + "\u2554\u2550\u2557\u2502" + "\x1b[?25l");
}

TEST(Renderer, OnlyChangedCellsAreSent) {
  Frame a = blankFrame(2, 10);
  Frame b = a;
  put(b, 1, 5, "X");
  EXPECT_EQ(renderFrame(&a, b, kControls), std::string("\x1b[2;6H") + kPen07 + "X");
  EXPECT_EQ(renderFrame(&b, b, kControls), "");
}

TEST(Renderer, ColoursAndBlinkFromTheAttribute) {
  Frame a = blankFrame(1, 4);
  Frame b = a;
  put(b, 0, 0, "a", 0x1E);  // yellow on blue
  put(b, 0, 1, "b", 0x9E);  // the same, blinking
  put(b, 0, 2, "c", 0x1E);
  put(b, 0, 3, "d", 0x70);  // black on light grey
  EXPECT_EQ(renderFrame(&a, b, kControls), "\x1b[H\x1b[0;93;44ma\x1b[5mb\x1b[25mc\x1b[30;47md");
}

TEST(Renderer, ShortGapsAreRewrittenNotJumped) {
  Frame a = blankFrame(1, 10);
  put(a, 0, 0, "abcdefghij");
  Frame b = a;
  put(b, 0, 0, "X");
  put(b, 0, 3, "Y");
  EXPECT_EQ(renderFrame(&a, b, kControls), std::string("\x1b[H") + kPen07 + "XbcY");
}

// A jump over unchanged cells moves by their count: one column, two columns
// (cells of another pen are not rewritten) and a long gap.
TEST(Renderer, ForwardMovesCountTheColumns) {
  Frame a = blankFrame(1, 16);
  put(a, 0, 0, "abcdefghijklmnop");
  put(a, 0, 1, "b", 0x1E);
  put(a, 0, 3, "de", 0x1E);
  Frame b = a;
  put(b, 0, 0, "X");
  put(b, 0, 2, "Y");
  put(b, 0, 5, "Z");
  put(b, 0, 11, "W");
  EXPECT_EQ(renderFrame(&a, b, kControls), std::string("\x1b[H") + kPen07 + "X\x1b[CY\x1b[2CZ\x1b[5CW");
}

TEST(Renderer, CursorShapes) {
  Frame hidden = blankFrame(2, 4);
  Frame block = hidden;
  block.cursorShape = 0x0007;
  block.cursorRow = 1;
  block.cursorCol = 2;
  Frame underline = block;
  underline.cursorShape = 0x0607;
  EXPECT_EQ(renderFrame(&hidden, block, kControls), "\x1b[2;3H\x1b[?25h\x1b[1 q");
  EXPECT_EQ(renderFrame(&block, underline, kControls), "\x1b[3 q");
  EXPECT_EQ(renderFrame(&underline, hidden, kControls), "\x1b[?25l");
}

TEST(Renderer, ShiftJisPairIsOneWideCharacter) {
  Frame f = blankFrame(1, 4, true);
  put(f, 0, 0,
      "\x88\x9f"
      "ab");  // 亜 then ab
  EXPECT_EQ(renderFrame(nullptr, f, kControls), std::string(kFullStart) + kPen07 + "\u4e9c" + "ab\x1b[?25l");
}

TEST(Renderer, HalfWidthKatakanaAndLineDrawing) {
  Frame f = blankFrame(1, 4, true);
  put(f, 0, 0, "\xb1\x01\x06\x05");
  EXPECT_EQ(renderFrame(nullptr, f, kControls),
            std::string(kFullStart) + kPen07 + "\uff71\u250c\u2500\u2502" + "\x1b[?25l");
}

TEST(Renderer, InvalidShiftJisBecomesReplacementCharacters) {
  Frame f = blankFrame(1, 4, true);
  put(f, 0, 0, "\x81 \xff");  // a lead byte with a bad trail; FFh
  put(f, 0, 3, "\x88");       // a lead byte in the last column
  EXPECT_EQ(renderFrame(nullptr, f, kControls),
            std::string(kFullStart) + kPen07 + "\ufffd \ufffd\ufffd" + "\x1b[?25l");
}

TEST(Renderer, UnmappedPairKeepsTheColumnsInStep) {
  Frame f = blankFrame(1, 4, true);
  put(f, 0, 0, "\x85@ab");  // 8540h: a pair code page 932 leaves empty; a replacement a cell
  EXPECT_EQ(renderFrame(nullptr, f, kControls), std::string(kFullStart) + kPen07 + "\ufffd\ufffdab\x1b[?25l");
}

// "±" (817Dh) is a pair whose character a terminal draws in one column:
// a blank fills its second cell (sent first, so that a terminal drawing it
// wide after all covers the blank), and "X" and "|" stand in their cells'
// columns.
TEST(Renderer, ANarrowPairIsPaddedWithABlank) {
  Frame f = blankFrame(1, 6, true);
  put(f, 0, 0, "\x81\x7DX  |");
  EXPECT_EQ(renderFrame(nullptr, f, kControls),
            std::string(kFullStart) + "\x1b[C" + kPen07 + " \r\u00b1\x1b[3GX  |\x1b[?25l");
}

// The columns the terminal shows a row in: each glyph's column and width
// as it draws them (a narrow pair's character one column).
std::vector<int> terminalColumns(const std::vector<Glyph>& glyphs, int columns) {
  std::vector<int> drawnBy(std::size_t(columns), 0);
  for (const Glyph& g : glyphs)
    for (int c = g.col; c < g.col + (g.narrowPair ? 1 : g.cells) && c < columns; ++c)
      ++drawnBy[std::size_t(c)];
  return drawnBy;
}

// Rows of frame lines and narrow pairs: Cyrillic, Greek and circled digits
// as code page 932 holds them. Every column is drawn exactly once, so the
// row keeps the terminal's width and its last cell stands in the last
// column, wherever the pairs are and whatever follows them.
TEST(Renderer, EveryRowKeepsTheTerminalsWidth) {
  const char* rows[] = {
      "\x06\x06\x84\x50\x84\x71\x84\x80\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x02",  // Pe, r, ya
      "\x06\x83\x9F\x83\xA0\x83\xBF\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x02",  // Alpha, Beta, alpha
      "\x87\x40\x87\x41\x06"
      "ab"
      "\x88\x9f\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x02",                              // 1, 2, a kanji
      "\x81\x7D\x81\x7D\x81\x7D\x81\x7D\x81\x7D\x81\x7D\x81\x7D\x81\x7D\x81\x7D\x84\x40",  // all narrow
  };
  for (const char* bytes : rows) {
    Frame f = blankFrame(1, 20, true);
    put(f, 0, 0, std::string_view(bytes, 20));
    std::vector<Glyph> shown = terminalRow(rowGlyphs(f, 0));
    EXPECT_TRUE(hasNarrowPair(shown)) << bytes;
    EXPECT_EQ(terminalColumns(shown, 20), std::vector<int>(20, 1)) << bytes;
    for (const Glyph& cell : rowGlyphs(f, 0)) {
      bool inItsColumn = std::any_of(shown.begin(), shown.end(), [&](const Glyph& g) {
        return g.col == cell.col && g.codePoint == cell.codePoint;
      });
      EXPECT_TRUE(inItsColumn) << bytes << " column " << cell.col;
    }
  }
  Frame f = blankFrame(1, 20, true);
  put(f, 0, 0, std::string_view(rows[0], 20));
  std::vector<Glyph> shown = terminalRow(rowGlyphs(f, 0));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().col, 19);
  EXPECT_EQ(shown.back().codePoint, U'\u2510');
}

// A row with a narrow pair, now or before, is drawn whole; the cursor
// stands in its cell's column.
TEST(Renderer, RowsWithNarrowPairsAreDrawnWholeAndTheCursorStaysInItsCell) {
  Frame a = blankFrame(1, 8, true);
  put(a, 0, 0, "ab  ");
  Frame b = a;
  put(b, 0, 0, "\x81}ab");  // ±ab
  b.cursorShape = 0x0607;
  b.cursorCol = 3;  // on "b"
  std::string out = renderFrame(&a, b, kControls);
  EXPECT_EQ(out.substr(0, out.find("\x1b[?25h")),
            std::string("\x1b[1;2H") + kPen07 + " \r\u00b1\x1b[3Gab    \x1b[1;4H");
  Frame c = b;
  put(c, 0, 0, "xy");  // the pair goes: the row is drawn whole again
  c.cursorShape = 0x2000;
  EXPECT_EQ(renderFrame(&b, c, kControls), std::string("\r") + kPen07 + "xyab    \x1b[?25l");
}

TEST(Renderer, ChangingATrailByteRedrawsThePair) {
  Frame a = blankFrame(1, 4, true);
  put(a, 0, 0, "\x88\x9f");
  Frame b = a;
  put(b, 0, 1, "\xa0");  // 88A0h: 唖
  EXPECT_EQ(renderFrame(&a, b, kControls), std::string("\x1b[H") + kPen07 + "\u5516");
}

TEST(Renderer, BreakingAPairRedrawsBothHalves) {
  Frame a = blankFrame(1, 4, true);
  put(a, 0, 0, "\x88\x9f");
  Frame b = a;
  put(b, 0, 0, "x");  // the trail byte 9Fh is now alone
  EXPECT_EQ(renderFrame(&a, b, kControls), std::string("\x1b[H") + kPen07 + "x\ufffd");
}

TEST(Renderer, PaletteRegisterZero) {
  Frame a = blankFrame(1, 1);
  Frame b = a;
  b.palette0 = 0x01;  // blue
  EXPECT_EQ(renderFrame(&a, b, kControls), "\x1b]4;0;rgb:00/00/aa\x07");
  EXPECT_EQ(renderFrame(&b, a, kControls), "\x1b]104;0\x07");
}

// Whatever bytes the cells hold, the output holds only the renderer's own
// control sequences and printable UTF-8.
void expectNoRawControls(const std::string& out) {
  static const std::regex ours("\x1b\\[[0-9;?]*[A-Za-z]|\x1b\\[[0-9]+ q|\x1b\\][0-9;:/a-z]*\x07");
  std::string rest = std::regex_replace(out, ours, "");
  for (std::size_t i = 0; i < rest.size(); ++i) {
    auto c = static_cast<std::uint8_t>(rest[i]);
    ASSERT_FALSE(c < 0x20 && c != '\r') << "control byte " << int(c) << " at " << i;
    ASSERT_NE(c, 0x7F);
    if (c == 0xC2 && i + 1 < rest.size()) {
      auto next = static_cast<std::uint8_t>(rest[i + 1]);
      ASSERT_FALSE(next >= 0x80 && next < 0xA0) << "C1 control at " << i;
    }
  }
}

TEST(Renderer, NoCellByteReachesTheTerminalRaw) {
  for (bool doubleByte : {false, true}) {
    Frame a = blankFrame(16, 64, doubleByte);
    Frame b = a;
    for (int i = 0; i < 16 * 64; ++i) {
      b.cells[i].ch = static_cast<std::uint8_t>(i * 37 + (i >> 8));
      a.cells[i].ch = static_cast<std::uint8_t>(i * 91 + 5);
    }
    expectNoRawControls(renderFrame(nullptr, b, kControls));
    expectNoRawControls(renderFrame(&a, b, kControls));
  }
  Frame escapes = blankFrame(1, 8);
  put(escapes, 0, 0, "\x1b[2J\x9b\x07\r\n");
  std::string out = renderFrame(nullptr, escapes, kControls);
  EXPECT_EQ(out.find("\x1b[2J", 12), std::string::npos);
  expectNoRawControls(out);
}

// Host text: a video with one host-text run in a row of ordinary cells.
Frame hostFrame(std::string_view host, bool doubleByte = false) {
  Video v(1, 12, doubleByte);
  v.writeCells(0, 0, "[", 0x07);
  int used = v.writeHostText(0, 1, 8, host, 0x07);
  v.writeCells(0, 1 + used, "]", 0x07);
  v.setCursorShape(0x2000);
  return Frame::of(v);
}

TEST(Renderer, HostTextIsSentAsItsOwnUtf8AndWhatFollowsItIsPlacedAbsolutely) {
  for (bool doubleByte : {false, true}) {
    std::string out = renderFrame(nullptr, hostFrame("Дом😀", doubleByte), kControls);
    EXPECT_EQ(out, std::string(kFullStart) + kPen07 + "[Дом😀\x1b[7G]" + "     \x1b[?25l") << doubleByte;
  }
}

TEST(Renderer, HostTextRedrawsWhenItChangesAndOnlyThen) {
  Frame a = hostFrame("Дом");
  Frame b = hostFrame("Дым");
  EXPECT_EQ(renderFrame(&a, a, kControls), "");
  std::string out = renderFrame(&a, b, kControls);
  EXPECT_NE(out.find("ы"), std::string::npos);
  EXPECT_EQ(out.find("Д"), std::string::npos);  // the unchanged character is not sent
  // The same cells without their host text are another picture.
  Frame plain = a;
  plain.hostRuns.clear();
  EXPECT_NE(renderFrame(&a, plain, kControls), "");
}

TEST(Renderer, HostileHostTextReachesTheTerminalAsEscapes) {
  std::string out = renderFrame(nullptr, hostFrame("\x1b]0;pwn\x07\xc2\x9b\xff"), kControls);
  expectNoRawControls(out);
  EXPECT_NE(out.find("\\x1b]0;p"), std::string::npos);
}

TEST(Renderer, EveryRowOfHostTextFillsTheTerminalsWidthExactly) {
  for (std::string_view host : {"日本語テキスト", "a😀b😀c", "x\xffy", "Ёлка"}) {
    Frame f = hostFrame(host, true);
    int cells = 0;
    for (const Glyph& g : rowGlyphs(f, 0)) cells += g.cells;
    EXPECT_EQ(cells, f.columns) << host;
  }
}

}  // namespace
}  // namespace kd
