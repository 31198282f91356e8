/*
 * Checks the text screen without a terminal: writes and scrolls cut at the edges, resizing,
 * copying cells out and back, and the notice to the display. The scroll, resize and copy tests
 * start from a screen whose rows each hold their own letter and compare whole rows as strings, so
 * a misplaced row or column shows up directly.
 */
#include "machine/bios/video.h"

#include <gtest/gtest.h>

#include <string>

namespace kd {
namespace {

// Fills row r with the letter 'a' + r, so a scroll shows which row went where.
Video lettered(int rows, int columns) {
  Video v(rows, columns, false);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) v.writeCell(r, c, 'a' + r, 0x07);
  return v;
}

std::string row(const Video& v, int r) {
  std::string s;
  for (int c = 0; c < v.columns(); ++c) s += char(v.readCell(r, c).ch);
  return s;
}

TEST(Video, WritesCellsAndIgnoresWritesOffTheScreen) {
  Video v(25, 80, false);
  v.writeCell(24, 79, 'X', 0x1F);
  // One past the last row and one before the first column; the last cell, checked below, must keep
  // its X.
  v.writeCell(25, 0, 'Y', 0x1F);
  v.writeCell(0, -1, 'Y', 0x1F);
  EXPECT_EQ(v.readCell(24, 79), (Cell{'X', 0x1F}));
  // The last cell starts at byte 3998 of 4000, character first and attribute second.
  EXPECT_EQ(v.textBuffer()[(24 * 80 + 79) * 2], 'X');
  EXPECT_EQ(v.textBuffer()[(24 * 80 + 79) * 2 + 1], 0x1F);
  EXPECT_EQ(v.dataRowsMinusOne(), 24);
  EXPECT_EQ(v.dataColumns(), 80);
}

TEST(Video, WritesARunOfCellsCutToTheScreen) {
  Video v(3, 6, false);
  v.writeCells(1, 1, "abc", 0x1F);
  v.writeCells(0, 4, "xyz", 0x07);     // the right edge cuts it
  v.writeCells(2, -2, "12345", 0x07);  // so does the left
  // Three characters from column -5 end at column -3, so the row keeps the "345" of the call
  // before.
  v.writeCells(2, -5, "789", 0x07);    // wholly off the screen
  v.writeCells(3, 0, "off", 0x07);
  v.writeCells(-1, 0, "off", 0x07);
  EXPECT_EQ(row(v, 0), "    xy");
  EXPECT_EQ(row(v, 1), " abc  ");
  EXPECT_EQ(row(v, 2), "345   ");
  EXPECT_EQ(v.readCell(1, 2), (Cell{'b', 0x1F}));
  EXPECT_EQ(v.readCell(1, 4), (Cell{' ', 0x07}));
}

TEST(Video, ScrollsARectangleUpAndFillsWithTheAttribute) {
  Video v = lettered(5, 6);
  // Only columns 1 to 4 of rows 1 to 3 move. The outer columns keep their letters, and the vacated
  // row 3 takes attribute 0x70 inside the rectangle only.
  v.scrollUp(1, 1, 3, 4, 1, 0x70);
  EXPECT_EQ(row(v, 0), "aaaaaa");
  EXPECT_EQ(row(v, 1), "bccccb");
  EXPECT_EQ(row(v, 2), "cddddc");
  EXPECT_EQ(row(v, 3), "d    d");
  EXPECT_EQ(row(v, 4), "eeeeee");
  EXPECT_EQ(v.readCell(3, 1).attr, 0x70);
  EXPECT_EQ(v.readCell(3, 0).attr, 0x07);
}

TEST(Video, ScrollsARectangleDown) {
  Video v = lettered(5, 4);
  v.scrollDown(0, 0, 3, 3, 2, 0x1E);
  EXPECT_EQ(row(v, 0), "    ");
  EXPECT_EQ(row(v, 1), "    ");
  EXPECT_EQ(row(v, 2), "aaaa");
  EXPECT_EQ(row(v, 3), "bbbb");
  EXPECT_EQ(row(v, 4), "eeee");
  EXPECT_EQ(v.readCell(1, 2).attr, 0x1E);
}

TEST(Video, ScrollOfZeroOrTooManyLinesBlanksTheRectangle) {
  // 0 and 99 are both turned into the full height; 3 is the height itself, where no row has a
  // source left to copy.
  for (int lines : {0, 3, 99}) {
    Video v = lettered(3, 3);
    v.scrollUp(0, 0, 2, 2, lines, 0x07);
    EXPECT_EQ(row(v, 0) + row(v, 1) + row(v, 2), "         ") << lines;
  }
}

TEST(Video, ScrollIsCutToTheScreen) {
  Video v = lettered(3, 3);
  // The rectangle shrinks to the 3 by 3 screen before the scroll, so one line moves and just the
  // last row is blanked.
  v.scrollUp(-5, -5, 99, 99, 1, 0x07);
  EXPECT_EQ(row(v, 0), "bbb");
  EXPECT_EQ(row(v, 2), "   ");
}

TEST(Video, ResizeKeepsWhatFits) {
  Video v = lettered(4, 4);
  v.setCursor(3, 3);
  v.resize(2, 6);
  EXPECT_EQ(row(v, 0), "aaaa  ");
  EXPECT_EQ(row(v, 1), "bbbb  ");
  // The cursor was on row 3, which is gone, so it lands on the new last row.
  EXPECT_EQ(v.cursorRow(), 1);
  EXPECT_EQ(v.dataRowsMinusOne(), 1);
}

TEST(Video, ReadsAndPushesCellStrings) {
  Video v = lettered(2, 3);
  Cell saved[6];
  v.readCells(saved, 6);
  EXPECT_EQ(saved[3].ch, 'b');
  // Zero lines blanks the whole screen, so the letters found afterwards can only come from the
  // push.
  v.scrollUp(0, 0, 1, 2, 0, 0x07);
  v.pushCells(saved, 6);
  EXPECT_EQ(row(v, 1), "bbb");
  v.pushCells(v.cells(), 6);  // pushing the text buffer onto itself
  EXPECT_EQ(row(v, 0), "aaa");
}

class RecordingDisplay : public Display {
 public:
  void present(const Video&) override {}
  // Notes each call as one letter, D for the DOS screen shown and F for hidden, so a single string
  // checks both number and order.
  void setDosScreenShown(bool shown) override { shownCalls += shown ? "D" : "F"; }
  void suspend() override {}
  void resume() override {}
  std::string shownCalls;
};

TEST(Video, ShowingTheDosScreenTellsTheDisplay) {
  Video v(25, 80, false);
  RecordingDisplay d;
  v.setDisplay(&d);
  v.showDosScreen(false);
  v.showDosScreen(true);
  EXPECT_EQ(d.shownCalls, "FD");
  EXPECT_TRUE(v.dosScreenShown());
}

}  // namespace
}  // namespace kd
