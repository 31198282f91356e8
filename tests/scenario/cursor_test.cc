// Cursor movement: key sequences and the Top and CursorRow they leave, on
// a 25-row screen (16 list rows). The listing is a subdirectory: ".." and
// files, unsorted.
#include "commands/cursor.h"

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

const Keystroke Up = key(scan::Up), Down = key(scan::Down), PgUp = key(scan::PgUp), PgDn = key(scan::PgDn),
                TopBottom = letter('t');
const Keystroke ShiftDown = key(scan::Down, 0, shift::LeftShift);
const Keystroke ShiftUp = key(scan::Up, 0, shift::LeftShift);

struct MoveCase {
  const char* name;
  int files;             // besides ".."
  std::string settings;  // KD.DEF lines added to the basic ones
  std::vector<Keystroke> keys;
  int top, row;
};

std::vector<Keystroke> Repeat(Keystroke k, int n) { return std::vector<Keystroke>(n, k); }
std::vector<Keystroke> Then(std::vector<Keystroke> a, const std::vector<Keystroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Moves : public Scenario, public ::testing::WithParamInterface<MoveCase> {};

// A fresh start puts the cursor on row 2 (entry 2), Top 0.
TEST_P(Moves, LeaveTopAndCursorRow) {
  const MoveCase& c = GetParam();
  makeFiles("c/D", c.files);
  startIn("c/D");
  writeKdDef(std::string(kBasicKdDef) + c.settings);
  for (Keystroke k : c.keys) type(k);
  run();
  bool ownEntry = c.settings.find("827 +") != std::string::npos;
  ASSERT_EQ(listing(kWindow1).count, c.files + 1 + ownEntry);
  EXPECT_EQ(top(kWindow1), c.top);
  EXPECT_EQ(cursorRow(kWindow1), c.row);
}

const std::string kCylindric = "810 +\r\n", kRolling = "828 +\r\n", kOwnEntry = "827 +\r\n",
                  kFast = "811 +\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cursor, Moves,
    ::testing::Values(MoveCase{"DownOne", 99, "", {Down}, 0, 3},
                      MoveCase{"UpOnFirstEntryStays", 99, "", {Up, Up, Up}, 0, 1},
                      MoveCase{"DownOnLastRowRolls", 99, "", Repeat(Down, 15), 1, 16},
                      MoveCase{"PgDnToLastRow", 99, "", {Down, PgDn}, 0, 16},
                      MoveCase{"PgDnTwiceScrolls", 99, "", {Down, PgDn, PgDn}, 16, 16},
                      MoveCase{"PgDnStopsOnTheLastEntry", 99, "", Then({Down}, Repeat(PgDn, 9)), 84, 16},
                      MoveCase{"PgUpFromRowFiveToRowOne", 99, "", {Down, Down, Down, PgUp}, 0, 1},
                      MoveCase{"PgUpScrollsBackAPage", 99, "", {PgDn, PgDn, PgDn, Up, Up, PgUp, PgUp}, 16, 1},
                      MoveCase{"PgUpNeverBelowTopZero", 99, "", {PgDn, PgDn, Up, PgUp, PgUp, PgUp}, 0, 1},
                      MoveCase{"DownOnLastEntryStays", 99, "", {Up, TopBottom, Down}, 84, 16},
                      MoveCase{"TopBottomFromFirstGoesToLast", 99, "", {Up, TopBottom}, 84, 16},
                      MoveCase{"TopBottomElsewhereGoesToTop", 99, "", {PgDn, PgDn, TopBottom}, 0, 1},
                      MoveCase{"CylindricUpWraps", 99, kCylindric, {Up, Up}, 84, 16},
                      MoveCase{"CylindricDownWraps", 99, kCylindric, {Up, TopBottom, Down}, 0, 1},
                      MoveCase{"ShortListingPgDnGoesToLast", 4, "", {PgDn}, 0, 5},
                      MoveCase{"ShortListingTopBottomToLast", 4, "", {Up, TopBottom}, 0, 5},
                      MoveCase{"ShortListingDownStopsAtLast", 4, "", Repeat(Down, 8), 0, 5},
                      MoveCase{"RollingPgUpMovesTheList", 99, kRolling, {PgUp, PgUp, PgUp}, 3, 2},
                      MoveCase{"RollingPgUpAtTheEndMovesTheCursor", 20, kRolling, Repeat(PgUp, 7), 5, 4},
                      MoveCase{"RollingPgDnMovesTheListBack", 99, kRolling, {PgUp, PgUp, PgUp, PgDn}, 2, 2},
                      MoveCase{"OwnEntryKeepsPgUpOnRowTwo", 98, kOwnEntry, {Down, Down, PgUp}, 0, 2},
                      MoveCase{"ShiftDownMovesWhileShiftComes", 99, "", Then(Repeat(ShiftDown, 4), {Down}), 0,
                               6},
                      MoveCase{"FastScrollShiftDownPages", 99, kFast, {Down, ShiftDown}, 0, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// Shift+Up and Shift+Down, and the diamond keys that stand for them
// (Ctrl+R, Ctrl+C), on a terminal that reports no key releases: a tap
// moves one line, a hold keeps moving while the repeats come (one line or
// two a repeat, at the keyboard's pace) and stops at either end of the
// listing. The listing: ".." and 99 files; the entry index starts at 2.
struct HeldCase {
  const char* name;
  std::string settings;
  std::vector<Keystroke> before;  // typed ahead, to leave the first entry
  Keystroke key;
  int repeats;       // -1: tapped
  int fewest, most;  // the entry index the cursor may end on
};

class HeldKeys : public Scenario, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(HeldKeys, MoveOneLineATapAndOnWhileHeld) {
  const HeldCase& c = GetParam();
  makeFiles("c/D", 99);
  startIn("c/D");
  writeKdDef(std::string(kBasicKdDef) + c.settings);
  for (Keystroke k : c.before) type(k);
  c.repeats < 0 ? tap(c.key) : hold(c.key, c.repeats);
  run();
  int index = top(kWindow1) + cursorRow(kWindow1);
  EXPECT_GE(index, c.fewest);
  EXPECT_LE(index, c.most);
}

const std::string kDiamond = "808 +\r\n";
const Keystroke CtrlC = letter('c', shift::Ctrl), CtrlR = letter('r', shift::Ctrl);

INSTANTIATE_TEST_SUITE_P(
    Cursor, HeldKeys,
    ::testing::Values(HeldCase{"ShiftDownTapped", "", {}, ShiftDown, -1, 3, 3},
                      HeldCase{"ShiftUpTapped", "", {PgDn, PgDn}, ShiftUp, -1, 31, 31},
                      HeldCase{"CtrlCTapped", kDiamond, {}, CtrlC, -1, 3, 3},
                      HeldCase{"CtrlRTapped", kDiamond, {PgDn, PgDn}, CtrlR, -1, 31, 31},
                      HeldCase{"ShiftDownHeld", "", {}, ShiftDown, 10, 2 + 11, 2 + 25},
                      HeldCase{"ShiftUpHeld", "", {PgDn, PgDn, PgDn}, ShiftUp, 10, 48 - 25, 48 - 11},
                      HeldCase{"CtrlCHeld", kDiamond, {}, CtrlC, 10, 2 + 11, 2 + 25},
                      HeldCase{"CtrlRHeld", kDiamond, {PgDn, PgDn, PgDn}, CtrlR, 10, 48 - 25, 48 - 11},
                      HeldCase{"ShiftDownHeldStopsAtTheEnd", "", {}, ShiftDown, 100, 100, 100},
                      HeldCase{"ShiftUpHeldStopsAtTheFirst", "", {PgDn, PgDn}, ShiftUp, 100, 1, 1},
                      HeldCase{"CtrlCHeldStopsAtTheEnd", kDiamond, {}, CtrlC, 100, 100, 100},
                      HeldCase{"CtrlRHeldStopsAtTheFirst", kDiamond, {PgDn, PgDn}, CtrlR, 100, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Let go, the move stops where it is: the next Shift+Down or Ctrl+C tap
// moves one line from there.
TEST_F(Scenario, AHeldMoveStopsWhenTheKeyIsLetGo) {
  makeFiles("c/D", 99);
  startIn("c/D");
  writeKdDef(std::string(kBasicKdDef) + kDiamond);
  int start = 2;
  for (Keystroke k : {ShiftDown, CtrlC}) {
    hold(k, 10);
    run();
    int stopped = top(kWindow1) + cursorRow(kWindow1);
    EXPECT_LE(stopped, start + 25);
    tap(k);
    run();
    start = top(kWindow1) + cursorRow(kWindow1);
    EXPECT_EQ(start, stopped + 1);
  }
}

TEST_F(Scenario, ARollRedrawsOneLineAndKeepsTheOthers) {
  makeFiles("c/D", 40);
  startIn("c/D");
  type(key(scan::Down), 14);  // row 16: the next Down rolls
  run();
  std::string secondLine = rowText(8).substr(1, 38);
  std::string lastLine = rowText(23).substr(1, 38);
  type(key(scan::Down));
  run();
  EXPECT_EQ(top(kWindow1), 1);
  EXPECT_EQ(rowText(7).substr(1, 38), secondLine);
  EXPECT_NE(rowText(23).substr(1, 38), lastLine);
  EXPECT_NE(rowText(23).find(entryName(kWindow1, 18).substr(0, 5)), std::string::npos);
}

TEST_F(Scenario, LeftAndRightSelectWindowsWithoutToggling) {
  type({key(scan::Right), key(scan::Right)});
  run();
  EXPECT_EQ(state().currentWindow, 2);
  type({key(scan::Left), key(scan::Left)});
  run();
  EXPECT_EQ(state().currentWindow, 1);
}

}  // namespace
}  // namespace kd::scenario
