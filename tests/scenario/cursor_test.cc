// Cursor movement: key sequences and the Top and CursorRow they leave, on
// a 25-row screen (16 list rows). The listing is a subdirectory: ".." and
// files, unsorted.
#include "commands/cursor.h"

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

const Keystroke Up = key(scan::Up), Down = key(scan::Down), PgUp = key(scan::PgUp),
                PgDn = key(scan::PgDn), TopBottom = letter('t');
const Keystroke ShiftDown = key(scan::Down, 0, shift::LeftShift);
const Keystroke ShiftUp = key(scan::Up, 0, shift::LeftShift);

struct MoveCase {
  const char* name;
  int files;                 // besides ".."
  std::string settings;      // KD.DEF lines added to the basic ones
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
    ::testing::Values(
        MoveCase{"DownOne", 99, "", {Down}, 0, 3},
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
        MoveCase{"ShiftDownMovesWhileShiftComes", 99, "", Then(Repeat(ShiftDown, 4), {Down}), 0, 6},
        MoveCase{"ShiftDownHeldStopsAtTheEnd", 99, "", {ShiftDown}, 84, 16},
        MoveCase{"ShiftUpHeldStopsAtTheFirst", 99, "", {PgDn, PgDn, ShiftUp}, 0, 1},
        MoveCase{"FastScrollShiftDownPages", 99, kFast, {Down, ShiftDown}, 0, 16}),
    [](const auto& info) { return std::string(info.param.name); });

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
