#include "machine/bios/host_text.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/bios/video.h"

namespace kd {
namespace {

// Host names and what the screen draws of them: the shown text and its cells.
TEST(HostText, EveryNameIsDrawnAsPrintableTextOfKnownWidth) {
  struct Case {
    std::string host, shown;
    int cells;
  } cases[] = {
      {"alsa-topology-conf", "alsa-topology-conf", 18},
      {"Документы.txt", "Документы.txt", 13},
      {"日本語.txt", "日本語.txt", 10},
      {"party 🎉.png", "party 🎉.png", 12},
      {"bad\xff\xfe.bin", "bad\\xff\\xfe.bin", 15},
      {"cut\xe6\x97", "cut\\xe6\\x97", 11},  // a character cut short
      {"esc\x1b[31m", "esc\\x1b[31m", 11},   // a control code never reaches the terminal
      {"c1\xc2\x9b"
       "2J",
       "c1\\xc2\\x9b2J", 12},                                 // nor does a C1 control in UTF-8
      {"rtl\xe2\x80\xaeoops", "rtl\\xe2\\x80\\xaeoops", 19},  // nor a reordering one
      {"e\xcc\x81t\xc3\xa9", "e\xcc\x81t\xc3\xa9", 3},        // a combining accent adds no cell
      {"\xcc\x81x", "\\xcc\\x81x", 9},                        // one with nothing to combine with is shown
      {"over\xc0\xaflong", "over\\xc0\\xaflong", 16},
      {"ガ", "ガ", 2},  // kana and its combining voiced mark
  };
  for (const Case& c : cases) {
    HostText t(c.host);
    EXPECT_EQ(t.shown(), c.shown) << c.host;
    EXPECT_EQ(t.cells(), c.cells) << c.host;
    EXPECT_EQ(hostTextCells(c.host), c.cells) << c.host;
    for (unsigned char b : t.shown()) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << c.host;
  }
}

TEST(HostText, FittingNeverCutsACharacterOrAnEscape) {
  int used = 0;
  EXPECT_EQ(hostTextFitting("日本語", 5, &used), 6u);  // two wide characters, not half of the third
  EXPECT_EQ(used, 4);
  EXPECT_EQ(hostTextFitting("a\xff"
                            "b",
                            4, &used),
            1u);  // the escape takes four cells or none
  EXPECT_EQ(used, 1);
  EXPECT_EQ(hostTextFitting("a\xff"
                            "b",
                            5, &used),
            2u);
  EXPECT_EQ(used, 5);
  EXPECT_EQ(hostTextFitting("e\xcc\x81x", 1, &used), 3u);  // the accent goes with its letter
  EXPECT_EQ(used, 1);
}

TEST(VideoHostText, ARunShowsWhileItsCellsAreWhatItWrote) {
  Video v(3, 20, false);
  EXPECT_EQ(v.writeHostText(1, 2, 10, "Дом.txt", 0x1F), 7);
  ASSERT_EQ(v.shownHostRuns().size(), 1u);
  EXPECT_EQ(v.shownHostRuns()[0].text, "Дом.txt");
  EXPECT_EQ(v.readCell(1, 5).ch, '.');  // ASCII keeps its own cells
  std::vector<Cell> saved(v.cells(), v.cells() + 60);
  v.writeCell(1, 3, 'X', 0x07);  // an ordinary write hides it
  EXPECT_TRUE(v.shownHostRuns().empty());
  v.pushCells(saved.data(), saved.size());  // a restored screen shows it again
  EXPECT_EQ(v.shownHostRuns().size(), 1u);
  v.writeHostText(1, 0, 20, "plain ascii", 0x07);  // a new write over it replaces it
  EXPECT_TRUE(v.shownHostRuns().empty());
  EXPECT_EQ(v.readCell(1, 0).ch, 'p');
}

TEST(VideoHostText, AWriteStopsAtItsRoomAndTheScreensEdge) {
  Video v(2, 10, false);
  std::size_t consumed = 0;
  EXPECT_EQ(v.writeHostText(0, 6, 99, "日本語", 0x07, &consumed), 4);  // the edge
  EXPECT_EQ(consumed, 6u);
  EXPECT_EQ(v.writeHostText(1, 0, 3, "日本語", 0x07, &consumed), 2);  // its room, no half character
  EXPECT_EQ(consumed, 3u);
  EXPECT_EQ(v.writeHostText(1, 10, 3, "x", 0x07), 0);
  EXPECT_EQ(v.shownHostRuns().size(), 2u);
}

TEST(VideoHostText, RunsScrollWithTheirCells) {
  Video v(4, 10, false);
  v.writeHostText(1, 1, 8, "Ж1", 0x07);
  v.writeHostText(2, 1, 8, "Ж2", 0x07);
  v.writeHostText(3, 0, 10, "Ж3-wide-as", 0x07);  // cut by the rectangle's side
  v.scrollUp(1, 1, 3, 8, 1, 0x07);
  auto runs = v.shownHostRuns();
  ASSERT_EQ(runs.size(), 1u);  // Ж1 left the rectangle, Ж3 was cut
  EXPECT_EQ(runs[0].row, 1);
  EXPECT_EQ(runs[0].text, "Ж2");
  v.scrollDown(0, 0, 3, 9, 2, 0x07);
  runs = v.shownHostRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].row, 3);
}

// A popup clears a rectangle over a run and the screen is put back whole:
// the run shows again, as it does after the viewer or the DOS screen.
TEST(VideoHostText, AClearedRunShowsAgainWhenItsCellsComeBack) {
  Video v(5, 20, false);
  v.writeHostText(2, 3, 10, "party 🎉", 0x07);
  std::vector<Cell> saved(v.cells(), v.cells() + 100);
  v.scrollUp(1, 1, 3, 15, 0, 0x70);  // the popup's clear
  EXPECT_TRUE(v.shownHostRuns().empty());
  v.pushCells(saved.data(), saved.size());
  ASSERT_EQ(v.shownHostRuns().size(), 1u);
  EXPECT_EQ(v.shownHostRuns()[0].text, "party 🎉");
}

TEST(VideoHostText, ADoubleByteScreenMarksWideCharactersByPairs) {
  Video v(1, 10, true);
  v.writeHostText(0, 0, 10, "😀a", 0x07);
  EXPECT_EQ(v.readCell(0, 0).ch, 0x81);
  EXPECT_EQ(v.readCell(0, 1).ch, 0xAC);
  EXPECT_EQ(v.readCell(0, 2).ch, 'a');
}

}  // namespace
}  // namespace kd
