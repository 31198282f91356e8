/*
 * Plays keystrokes into the filer and checks where the window ends up, which mask it has, how
 * often it beeped and what the screen says. Keys are queued with type() and played by run(). State
 * carries over from one run() to the next, so a test can start the filer, plant a mask or an exit
 * path, and then send the key under test. A planted "*.TXT" tells how far a command got: a
 * completed change of directory turns it into "*.*", a refused one leaves it.
 */
#include "commands/nav/drive_commands.h"

#include "param_name.h"
#include "scenario/nav_scenario.h"

namespace kd::nav_test {
namespace {

using Nav = NavScenario;

// The directory left, "C:\A\B", is handed to the load of C:\A\, which finds the cursor's row by
// its last name, "B".
TEST_F(Nav, ParentDirListsTheParentWithTheCursorOnTheDirectoryLeft) {
  startIn("c/A/B");
  run();
  state().win(kWindow1).mask = "*.TXT";
  type(key(scan::Backspace));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(underCursor(kWindow1), "B");
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_EQ(beeps(), 0);
}

// From a root, DOS refuses "..\.", and the handler returns before it takes the path back or resets
// the mask.
TEST_F(Nav, ParentDirInARootBeepsAndChangesNothing) {
  run();
  state().win(kWindow1).mask = "*.TXT";
  type(key(scan::Backspace));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(mask(kWindow1), "*.TXT");
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(screenHas("Drive is not ready."));
}

// Only the name counts: the directory left is C:\A\B, yet the cursor lands on C:\B, a different
// directory that shares the name.
TEST_F(Nav, RootDirPutsTheCursorOnTheNameLeftWhenTheRootHasIt) {
  makeDir("c/B");
  startIn("c/A/B");
  type(letter('w'));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(underCursor(kWindow1), "B");
}

TEST_F(Nav, RootDirWithoutThatNameLandsOnRowTwo) {
  startIn("c/A/B");
  type(letter('w'));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(top(kWindow1), 0);
  EXPECT_EQ(cursorRow(kWindow1), 2);
}

TEST_F(Nav, SetExitPathThenJumpBackToIt) {
  startIn("c/A/B");
  type({letter('w'), letter('e'), letter('k'), letter('a')});  // root, set, jump list A
  run();
  EXPECT_EQ(state().exitPath.str(), "C:\\");
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");
  type(letter('j'));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(beeps(), 0);
}

// Row 6 holds the path lines; index 2 and 42 are the first character of
// the path of window 1 and window 2.
TEST_F(Nav, SetExitPathHighlightsEveryPathLineShowingIt) {
  startIn("c/A");
  type(letter('w'));  // window 1 to the root; window 2 stays in the exit path
  run();
  std::uint8_t plain = rowAttrs(6)[2], highlighted = rowAttrs(6)[42];
  ASSERT_NE(plain, highlighted);
  type(letter('e'));
  run();
  EXPECT_EQ(state().exitPath.str(), "C:\\");
  EXPECT_EQ(rowAttrs(6)[2], highlighted);
  EXPECT_EQ(rowAttrs(6)[42], plain);
}

// The window's own directory can still be entered and only the target fails, so the path stays.
// The message speaks of the drive although it is the directory that is missing.
TEST_F(Nav, JumpToAVanishedExitPathReportsTheDrive) {
  startIn("c/A/B");
  run();
  state().exitPath = "C:\\GONE\\";
  type(letter('j'));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(screenHas("Drive is not ready."));
}

TEST_F(Nav, JumpToExitPathGoesToTheStartDirectory) {
  startIn("c/A/B");
  type({letter('w'), letter('j')});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");
  EXPECT_EQ(cursorRow(kWindow1), 2);  // the root left has no name to land on
}

// The typed "d" is lower case; the path and the echo after the prompt must both be upper case.
// Drives count from 0 = A, so D is 3.
TEST_F(Nav, ChangeDriveToAnotherDriveKeepsItsCurrentDirectory) {
  makeDir("d/WORK");
  mapDrive('D', "d");
  type({letter('l'), letter('d')});
  run();
  EXPECT_EQ(path(kWindow1), "D:\\");
  EXPECT_TRUE(screenHas("Enter drive name : D:"));
  EXPECT_TRUE(screenHas("Succeed in changing drive..."));
  EXPECT_EQ(machine().dos.currentDrive(), 3);
}

// Enter stands for the letter of the window's path, here C, and C's current directory is read back
// as C:\A\B\. The mask is reset even though the directory stays the same.
TEST_F(Nav, ChangeDriveWithEnterStaysOnTheWindowsDrive) {
  startIn("c/A/B");
  run();
  state().win(kWindow1).mask = "*.TXT";
  type({letter('l'), key(scan::Enter)});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_TRUE(screenHas("Enter drive name : C:"));
  EXPECT_TRUE(screenHas("Succeed in changing drive..."));
}

struct DriveFailure {
  char typed;
  const char* message;
};

class ChangeDriveFailure : public Nav, public ::testing::WithParamInterface<DriveFailure> {};

// The reason must follow the prompt on the same line, so the expected text joins the two. "n" is
// mapped but not ready, "q" is not a valid drive, and "3" is turned down as no letter before DOS
// is asked.
TEST_P(ChangeDriveFailure, BeepsAfterThePromptAndChangesNothing) {
  mapDrive('N', "not-there");  // a drive whose directory is missing is not ready
  type({letter('l'), letter(GetParam().typed)});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(screenHas(std::string("Enter drive name : ") + GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Drives, ChangeDriveFailure,
                         ::testing::Values(DriveFailure{'q', "Drive name is wrong."},
                                           DriveFailure{'n', "Drive is not ready."},
                                           DriveFailure{'3', "Drive name is wrong."}),
                         [](const auto& info) {
                           return "Typed" + ParamName(std::string(1, info.param.typed));
                         });

TEST_F(Nav, EscAtTheDrivePromptClearsTheMessageArea) {
  type({letter('l'), key(scan::Esc, 0x1B)});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(beeps(), 0);
  EXPECT_FALSE(screenHas("Enter drive name"));
}

// The row holds "C:\A\B"; a backslash and "." are added, giving "C:\A\B\.", so that DOS does not
// look for a name "B.". This jump passes no directory left, hence the cursor on row 2.
TEST_F(Nav, ChoiceDirJumpsByTheRowsKey) {
  run();
  state().win(kWindow1).mask = "*.TXT";
  type({letter('k'), letter('a')});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");  // configured without the backslash
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_EQ(cursorRow(kWindow1), 2);
}

// The popup starts on row 1, so two Downs reach row 3, the root. Starting in C:\A makes the jump
// visible.
TEST_F(Nav, ChoiceDirEnterTakesTheHighlightedRow) {
  startIn("c/A");
  type({letter('k'), key(scan::Down), key(scan::Down), key(scan::Enter)});  // row 3
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
}

TEST_F(Nav, ChoiceDirReachesRowSixteenByItsKey) {
  type({letter('k'), letter('s')});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
}

struct ChoiceFailure {
  const char* name;
  Keystroke key;
};

class ChoiceDirFailure : public Nav, public ::testing::WithParamInterface<ChoiceFailure> {};

// A key other than Enter or Space is looked up as a row key, so Esc and End fail just like an
// unused letter and beep; at the drive prompt Esc is silent. "g" does find a row, but DOS can not
// enter its directory.
TEST_P(ChoiceDirFailure, BeepsAndChangesNothing) {
  startIn("c/A");
  run();
  state().win(kWindow1).mask = "*.TXT";
  type({letter('k'), GetParam().key});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(mask(kWindow1), "*.TXT");
  EXPECT_EQ(beeps(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, ChoiceDirFailure,
                         ::testing::Values(ChoiceFailure{"VanishedDirectory", letter('g')},
                                           ChoiceFailure{"NoRowForTheKey", letter('x')},
                                           ChoiceFailure{"Esc", key(scan::Esc, 0x1B)},
                                           ChoiceFailure{"KeyOfNoRow", key(scan::End)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The drive must be erased before the first run(). The report names a new drive only when its
// letter is the one the window now shows, and here that is C.
TEST_F(Nav, ADriveGivenOutAtStartIsNotReportedByALaterJump) {
  options.drives.erase('K');  // KD.DEF's directory then gets a drive of its own
  type({letter('k'), letter('a')});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");
  EXPECT_FALSE(screenHas("is a new drive")) << screenText();
}

TEST_F(Nav, ChoiceDirOnARowWithoutADirectoryBeeps) {
  startIn("c/A");
  type({letter('k'), key(scan::Down), key(scan::Down), key(scan::Down), key(scan::Enter)});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(beeps(), 1);
}

}  // namespace
}  // namespace kd::nav_test
