/*
 * Checks the console window routines by writing through them and reading back cells, cursor and
 * window from the video fixture. Window and cursor positions count from 1 and so do cell() and
 * text() (row first), while video() calls count from 0, so writeCell(3, 9) is cell(4, 10). The
 * SetWindow, MoveTo and wrapping rules pinned here are the ones the filer's drawing code relies
 * on.
 */
#include "console/screen.h"

#include "console/console_fixture.h"

namespace kd::console_test {
namespace {

using ScreenTest = ConsoleTest;

// The four refused calls each break one bound: right edge 81 of 80, left edge 0, top 9 below
// bottom 8, bottom 26 of 25. A refused call leaves the cursor alone too; an accepted one puts it
// at 1, 1.
TEST_F(ScreenTest, SetWindowOffTheScreenKeepsTheWindow) {
  SetWindow(f().screen, 10, 5, 20, 8);
  MoveTo(f().screen, 3, 2);
  SetWindow(f().screen, 10, 5, 81, 8);
  SetWindow(f().screen, 0, 5, 20, 8);
  SetWindow(f().screen, 10, 9, 20, 8);
  SetWindow(f().screen, 10, 5, 20, 26);
  EXPECT_EQ(f().console.window, (ScreenRect{10, 5, 20, 8}));
  EXPECT_EQ(CursorX(f().screen), 3);
  SetWindow(f().screen, 1, 1, 80, 25);
  EXPECT_EQ(f().console.window, (ScreenRect{1, 1, 80, 25}));
  EXPECT_EQ(CursorX(f().screen), 1);
  EXPECT_EQ(CursorY(f().screen), 1);
}

// The window is 11 columns by 4 rows, so column 12 and row 5 are each one too far. Position 4, 3
// is screen column 13, row 7, which the BIOS counts as 12 and 6.
TEST_F(ScreenTest, MoveToOutsideTheWindowIsIgnored) {
  SetWindow(f().screen, 10, 5, 20, 8);
  MoveTo(f().screen, 4, 3);
  MoveTo(f().screen, 12, 1);
  MoveTo(f().screen, 1, 5);
  EXPECT_EQ(CursorX(f().screen), 4);
  EXPECT_EQ(CursorY(f().screen), 3);
  EXPECT_EQ(video().cursorRow(), 6);  // the BIOS cursor follows, 0-based
  EXPECT_EQ(video().cursorCol(), 12);
}

// Five columns take "abcde"; the other two letters go to the next row and leave the cursor at
// column 3.
TEST_F(ScreenTest, WriteTextWrapsAtTheRightEdge) {
  SetWindow(f().screen, 10, 5, 14, 8);
  SetAttribute(f().screen, 0x1E);
  WriteText(f().screen, "abcdefg");
  EXPECT_EQ(text(5, 10, 5), "abcde");
  EXPECT_EQ(text(6, 10, 2), "fg");
  EXPECT_EQ(cell(6, 11).attr, 0x1E);
  EXPECT_EQ(cell(5, 15).ch, ' ');  // nothing beyond the window
  EXPECT_EQ(CursorX(f().screen), 3);
  EXPECT_EQ(CursorY(f().screen), 2);
}

// The window has three rows. Filling the third moves the cursor past the end, so the text scrolls
// from screen row 7 to row 6.
TEST_F(ScreenTest, AFullLastLineScrollsTheWindowUp) {
  video().writeCell(3, 9, 'A', 0x07);  // above the window
  SetWindow(f().screen, 10, 5, 14, 7);
  WriteText(f().screen, "11111");
  MoveTo(f().screen, 1, 3);
  SetAttribute(f().screen, 0x20);
  WriteText(f().screen, "33333");
  EXPECT_EQ(text(5, 10, 5), "     ");  // line 1 went up and out
  EXPECT_EQ(text(6, 10, 5), "33333");
  EXPECT_EQ(text(7, 10, 5), "     ");
  EXPECT_EQ(cell(7, 10).attr, 0x20);  // the new line in the current attribute
  EXPECT_EQ(cell(4, 10).ch, 'A');
  EXPECT_EQ(CursorY(f().screen), 3);
}

// The same three lines of text in a four-row window: the cursor has a spare row to wrap to, so
// nothing moves. Code that fills its last text row to the edge depends on this.
TEST_F(ScreenTest, WindowsOneLineTallerNeverScrollTheArea) {
  SetWindow(f().screen, 10, 5, 14, 8);
  MoveTo(f().screen, 1, 3);
  WriteText(f().screen, "33333");
  EXPECT_EQ(text(7, 10, 5), "33333");
  EXPECT_EQ(CursorY(f().screen), 4);
}

// A backspace only moves the cursor, and the next character overwrites. A line feed keeps the
// column, so Z lands in column 2; a carriage return keeps the row.
TEST_F(ScreenTest, ControlCharacters) {
  SetWindow(f().screen, 10, 5, 20, 8);
  WriteText(f().screen, "ab\bX");
  EXPECT_EQ(text(5, 10, 3), "aX ");
  WriteText(f().screen, "\b\b\b\bY");  // not past the left edge
  EXPECT_EQ(text(5, 10, 2), "YX");
  WriteText(f().screen, "\nZ");
  EXPECT_EQ(cell(6, 11).ch, 'Z');
  WriteText(f().screen, "\rW");
  EXPECT_EQ(cell(6, 10).ch, 'W');
  int beeps = keyboard().beeps();
  WriteText(f().screen, "\a");
  EXPECT_EQ(keyboard().beeps(), beeps + 1);
  EXPECT_EQ(cell(6, 11).ch, 'Z');  // the bell writes nothing
}

TEST_F(ScreenTest, WriteLineAndNumbers) {
  SetWindow(f().screen, 10, 5, 30, 8);
  WriteNumber(f().screen, 0);
  WriteNumber(f().screen, -12);
  WriteLine(f().screen, " x");
  WriteNumber(f().screen, 12345678901LL);
  EXPECT_EQ(text(5, 10, 6), "0-12 x");
  EXPECT_EQ(text(6, 10, 11), "12345678901");
}

TEST_F(ScreenTest, ClearInsertAndDeleteLines) {
  SetWindow(f().screen, 10, 5, 14, 8);
  SetAttribute(f().screen, 0x30);
  ClearArea(f().screen);
  EXPECT_EQ(cell(8, 14).attr, 0x30);
  EXPECT_EQ(cell(9, 14).attr, 0x0F);
  for (char c : std::string("1234")) {
    WriteText(f().screen, std::string(1, c));
    WriteText(f().screen, "\r\n");
  }
  // The rows now hold 2, 3, 4 and a blank. Inserting at row 2 pushes that blank out at the bottom,
  // and deleting there pulls 3 and 4 up again.
  EXPECT_EQ(CursorY(f().screen), 4);  // the fourth line end scrolled
  MoveTo(f().screen, 1, 2);
  InsertLine(f().screen);
  EXPECT_EQ(
      std::string({char(cell(5, 10).ch), char(cell(6, 10).ch), char(cell(7, 10).ch), char(cell(8, 10).ch)}),
      "2 34");
  DeleteLine(f().screen);
  EXPECT_EQ(
      std::string({char(cell(5, 10).ch), char(cell(6, 10).ch), char(cell(7, 10).ch), char(cell(8, 10).ch)}),
      "234 ");
}

// In these cases a value with 20h or 40h set is reversed: its low three bits become the background
// and 80h is kept, so A7h gives F0h. Otherwise 10h is dropped, as 1Fh gives 0Fh.
TEST(ColourAttribute, ReverseValuesCarryTheBackgroundInTheLowBits) {
  struct Case {
    std::uint16_t value;
    std::uint8_t attr;
  } cases[] = {
      {0x0F, 0x0F}, {0x0E, 0x0E}, {0x02, 0x02}, {0x2F, 0x70}, {0x30, 0x00},
      {0x3E, 0x60}, {0x3F, 0x70}, {0x7F, 0x70}, {0x1F, 0x0F}, {0x20, 0x00},
      {0x22, 0x20}, {0x44, 0x40}, {0x8F, 0x8F}, {0xA7, 0xF0}, {0xFF, 0xF0},
  };
  for (auto c : cases) EXPECT_EQ(ColourAttribute(c.value), c.attr) << std::hex << c.value;
}

TEST_F(ScreenTest, SetUpScreenClearsInWhiteAndHidesTheCursor) {
  EXPECT_EQ(video().cursorShape(), cursor_shape::Hidden);
  EXPECT_EQ(cell(25, 80), (Cell{' ', 0x0F}));
  EXPECT_EQ(f().console.window, (ScreenRect{1, 1, 80, 25}));
}

TEST_F(ScreenTest, TheDosScreenComesBackAndGoesAgain) {
  // What DOS showed before the filer.
  video().writeCell(0, 0, 'D', 0x07);
  video().setCursor(3, 7);
  video().setPalette0(5);
  // The DOS state has to be read and saved before the palette and screen are set up, since those
  // steps overwrite it.
  ReadStartupConsole(f().screen);
  SaveDosScreen(f().screens());
  SetUpPalette(f().screen);
  SetUpScreen(f().screen);
  EXPECT_EQ(video().palette0(), 8);  // BackgroundColour on, PaletteValue 8
  video().writeCell(0, 0, 'F', 0x1E);

  ShowDosScreen(f().screens());
  EXPECT_EQ(cell(1, 1), (Cell{'D', 0x07}));
  EXPECT_TRUE(video().dosScreenShown());
  EXPECT_EQ(video().cursorRow(), 3);
  EXPECT_EQ(video().cursorCol(), 7);
  EXPECT_EQ(video().cursorShape(), cursor_shape::Block);
  EXPECT_EQ(video().palette0(), 5);

  ShowFilerScreen(f().screens());
  EXPECT_EQ(cell(1, 1), (Cell{'F', 0x1E}));
  EXPECT_FALSE(video().dosScreenShown());
  EXPECT_EQ(video().cursorShape(), cursor_shape::Hidden);
  EXPECT_EQ(video().palette0(), 8);
  EXPECT_EQ(f().console.attr, 0x0F);
}

TEST_F(ScreenTest, SaveAndRestoreTheWholeOfALargeScreen) {
  start(200, 60);
  video().writeCell(59, 199, 'Z', 0x2A);
  SaveScreen(f().screens());
  video().writeCell(59, 199, ' ', 0x07);
  RestoreScreen(f().screens());
  EXPECT_EQ(cell(60, 200), (Cell{'Z', 0x2A}));
}

// Code page 932 selects the double-byte path. 88h is a lead byte there, and standing alone in the
// last cell it must still come back unchanged.
TEST_F(ScreenTest, DoubleByteSystemSavesThroughTheCellCalls) {
  EXPECT_FALSE(f().doubleByte());
  start(100, 37, 932);
  EXPECT_TRUE(f().doubleByte());
  video().writeCell(36, 99, 0x88, 0x0F);
  SaveScreen(f().screens());
  video().writeCell(36, 99, ' ', 0x07);
  RestoreScreen(f().screens());
  EXPECT_EQ(cell(37, 100), (Cell{0x88, 0x0F}));
}

}  // namespace
}  // namespace kd::console_test
