// Start-up, resume, arguments, the copy of window 1, QUIT and the exit
// codes, on the headless machine.
#include <gtest/gtest-spi.h>

#include "app/resize.h"
#include "app/run_filer.h"
#include "console/screen_layers.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

using Startup = Scenario;

std::string DosCurrentDirectory(Machine& m) {
  std::string dir;
  m.dos.currentDirectory(0, dir);
  return std::string(1, char('A' + m.dos.currentDrive())) + ":\\" + dir;
}

TEST_F(Startup, FreshBlockIsInitialisedFromTheStartDirectory) {
  makeDir("c/WORK");
  startIn("c/WORK");
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  StateBlock& s = state();
  EXPECT_EQ(s.currentWindow, 1);
  EXPECT_EQ(s.exitPath.str(), "C:\\WORK\\");
  EXPECT_EQ(s.lastPath.str(), "C:\\WORK\\");
  for (Window w : {kWindow1, kWindow2}) {
    EXPECT_EQ(path(w), "C:\\WORK\\");
    EXPECT_EQ(s.win(w).mask.str(), "*.*");
  }
  EXPECT_EQ(s.pendingCommand.len, 0);
  EXPECT_EQ(s.pendingCommand.data[0], 'A');  // the first start is over
  EXPECT_EQ(s.historyCount, 0);
  EXPECT_EQ(s.runFlag, 0);
}

TEST_F(Startup, TheFirstFrameShowsTitleAndBothWindows) {
  makeFile("c/README.TXT", "hello");
  run();
  EXPECT_NE(rowText(1).find("the Zorva's Filer Version 2.57x"), std::string::npos);
  EXPECT_NE(rowText(6).find("C:\\*.*"), std::string::npos);
  EXPECT_NE(rowText(6).substr(40).find("C:\\*.*"), std::string::npos);
  EXPECT_TRUE(screenHas("README"));
  EXPECT_TRUE(filer().screenSwitched);
}

TEST_F(Startup, ResumeKeepsPathsCursorRowsExitPathAndHistory) {
  makeFiles("c/A", 10);
  startIn("c/A");
  type(key(scan::Down), 3);
  type(key(scan::Right));
  run();
  state().win(kWindow2).path = "C:\\";
  state().history[0] = "make all";
  state().historyCount = 1;
  int rowBefore = cursorRow(kWindow1);
  std::string fileBefore = state().win(kWindow1).cursorFile.str();

  startIn("c");  // the companion starts the filer again somewhere else
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(path(kWindow2), "C:\\");
  EXPECT_EQ(state().exitPath.str(), "C:\\A\\");
  EXPECT_EQ(cursorRow(kWindow1), rowBefore);
  EXPECT_EQ(state().win(kWindow1).cursorFile.str(), fileBefore);
  EXPECT_EQ(state().currentWindow, 2);
  EXPECT_EQ(state().history[0].str(), "make all");
  EXPECT_EQ(state().historyCount, 1);
  EXPECT_EQ(beeps(), 1);  // "Command beep" greets the return from a command
}

// A block written by something else: every byte after the pending command
// is garbage (lengths past their fields, a window number of 0xFF, a cursor
// row of 0xFFFF). Its strings are read clamped to their fields; the filer
// starts, takes keys and quits cleanly.
TEST_F(Startup, AGarbageBlockIsReadClampedAndTheFilerStillRuns) {
  makeFiles("c/A", 5);
  startIn("c/A");
  run();
  auto* bytes = reinterpret_cast<std::uint8_t*>(&state());
  for (std::size_t i = sizeof(state().pendingCommand); i < kStateBlockBytes; ++i)
    bytes[i] = std::uint8_t(0xFF - i % 7);
  state().runFlag = 1;
  type(key(scan::Down), 3);
  type(letter('q'));
  EXPECT_EQ(run(), 0);
  for (Window w : {kWindow1, kWindow2}) {
    EXPECT_LE(path(w).size(), 67u);
    EXPECT_LE(state().win(w).cursorFile.str().size(), 79u);
  }
  EXPECT_TRUE(state().currentWindow == 1 || state().currentWindow == 2);
  EXPECT_EQ(state().runFlag, 0);
}

TEST_F(Startup, ResumeWithoutCommandBeepIsSilent) {
  writeKdDef(std::string(kBasicKdDef) + "813 -\r\n");
  run();
  run();
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Startup, ArgumentsSetBothWindowsOnTheFirstStartOnly) {
  makeDir("a");
  mapDrive('A', "a");
  makeDir("c/WORK");
  run({"A:", "C:\\WORK"});
  EXPECT_EQ(path(kWindow1), "A:\\");
  EXPECT_EQ(path(kWindow2), "C:\\WORK\\");
  EXPECT_EQ(state().exitPath.str(), "C:\\");

  run({"C:\\WORK", "A:"});
  EXPECT_EQ(path(kWindow1), "A:\\");
  EXPECT_EQ(path(kWindow2), "C:\\WORK\\");
}

TEST_F(Startup, AnArgumentWithAnAtSignIsNotAPath) {
  makeDir("c/WORK");
  run({"@C:\\WORK", "C:\\WORK"});
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(path(kWindow2), "C:\\WORK\\");
}

TEST_F(Startup, StartDirectoriesOfKdDefApplyToAFreshBlock) {
  makeDir("c/LEFT");
  makeDir("c/RIGHT");
  writeKdDef(std::string(kBasicKdDef) + "601 C:\\LEFT\r\n602 C:\\RIGHT\\\r\n");
  run();
  EXPECT_EQ(path(kWindow1), "C:\\LEFT\\");
  EXPECT_EQ(path(kWindow2), "C:\\RIGHT\\");
}

TEST_F(Startup, SameDirectoryInBothWindowsCopiesWindowOne) {
  makeFiles("c", 30);
  makeDir("c/SUB");
  type(key(scan::Down), 20);
  run();
  state().win(kWindow2).path = "C:\\SUB\\";
  run();
  std::size_t apart = machine().dos.searchesStarted();
  // Both windows on the same file: the next start copies window 1 and
  // reads the directory once.
  std::memcpy(&state().win(kWindow2), &state().win(kWindow1), sizeof(WindowState));
  run();
  EXPECT_EQ(machine().dos.searchesStarted(), apart - 1);
  ASSERT_EQ(listing(kWindow1).count, listing(kWindow2).count);
  EXPECT_EQ(top(kWindow2), top(kWindow1));
  EXPECT_EQ(cursorRow(kWindow2), cursorRow(kWindow1));
  EXPECT_EQ(listing(kWindow2).fileCount, listing(kWindow1).fileCount);
  EXPECT_EQ(listing(kWindow2).diskFree, listing(kWindow1).diskFree);
  for (int k = 1; k <= listing(kWindow1).count; ++k)
    EXPECT_EQ(entryName(kWindow2, k), entryName(kWindow1, k));
  EXPECT_EQ(rowText(8).substr(0, 40), rowText(8).substr(40, 40));
}

TEST_F(Startup, AStaleBatchFileIsDeleted) {
  makeFile("tmp/!zorva!.bat", "echo stale\n");
  run();
  EXPECT_FALSE(exists("tmp/!zorva!.bat"));
}

TEST_F(Startup, WaitKeyFlagTakesOneKeyBeforeTheScreen) {
  run();
  state().waitKeyFlag = 1;
  type(letter('q'));  // eaten by the pause, so it does not quit
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_EQ(state().waitKeyFlag, 0);
  EXPECT_EQ(standardOutput(), "Hit anykey to continue....\r" + std::string(26, ' ') + "\r");
}

TEST_F(Startup, FollowDirFlagTakesTheDirectoryTheCommandLeft) {
  makeDir("c/A");
  run();
  state().followDirFlag = 1;
  startIn("c/A");
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(state().followDirFlag, 0);
}

TEST_F(Startup, QuitEndsInTheExitPathOnTheDosScreen) {
  makeDir("c/A");
  makeDir("c/B");
  startIn("c/A");
  type(letter('q'));
  run();
  state().runFlag = 1;  // as a hand-over would have left it
  state().win(kWindow1).path = "C:\\B\\";
  type(letter('q'));
  EXPECT_EQ(run(), exit_code::Quit);
  EXPECT_EQ(standardOutput(), "");
  EXPECT_EQ(state().runFlag, 0);
  EXPECT_EQ(DosCurrentDirectory(machine()), "C:\\A");
  EXPECT_TRUE(machine().video.dosScreenShown());
}

TEST_F(Startup, QuitWithTheExitPathGoneEndsInItsRoot) {
  makeDir("c/A");
  makeDir("c/B");
  run();
  state().exitPath = "C:\\GONE\\";
  state().win(kWindow1).path = "C:\\B\\";
  type(letter('q'));
  EXPECT_EQ(run(), exit_code::Quit);
  EXPECT_EQ(DosCurrentDirectory(machine()), "C:\\");
}

// A root keeps its backslash: "C:" alone would mean the current directory
// of C:, which is still the windows' one.
TEST_F(Startup, QuitWithTheExitPathAtARootEndsInTheRoot) {
  makeDir("c/A");
  makeDir("c/B");
  run();
  state().exitPath = "C:\\";
  state().win(kWindow1).path = "C:\\B\\";
  state().win(kWindow2).path = "C:\\B\\";
  type(letter('q'));
  EXPECT_EQ(run(), exit_code::Quit);
  EXPECT_EQ(DosCurrentDirectory(machine()), "C:\\");
}

struct ExitCase {
  const char* name;
  int code;
  const char* message;
  const char* detail = "";    // the line after the message
  bool detailGoesOn = false;  // it starts with detail: a temporary path follows
};

class ExitCodes : public Scenario, public ::testing::WithParamInterface<ExitCase> {
 protected:
  // A run that ended in a fatal code after an earlier one left runFlag set.
  int runInto(int code) {
    run();
    state().runFlag = 1;
    switch (code) {
      case exit_code::ConfigWrong: writeKdDef("001 Q\r\nthis is not a record\r\n"); break;
      case exit_code::ConfigMissing: removeKdDef(); break;
      case exit_code::NoCompanion:
        breakCompanion();
        removeKdDef();
        break;
      case exit_code::NoMemory: options.memoryKiB = 40; break;
      case exit_code::TerminalTooSmall: options.rows = 20; break;
    }
    return run();
  }
};

TEST_P(ExitCodes, EndWithTheirCodeMessageAndRunFlag) {
  const ExitCase& c = GetParam();
  EXPECT_EQ(runInto(c.code), c.code);
  EXPECT_EQ(ExitMessage(c.code), c.message);
  std::string detail = *c.detail ? std::string(c.detail) + "\r\n" : "";
  if (c.detailGoesOn) {
    std::string out = standardOutput();
    EXPECT_EQ(out.rfind(std::string(c.message) + "\r\n" + c.detail, 0), 0u) << out;
    EXPECT_EQ(out.find("\r\n", out.find("\r\n") + 2), out.size() - 2) << out;  // two lines
  } else {
    EXPECT_EQ(standardOutput(), std::string(c.message) + "\r\n" + detail);
  }
  if (c.code != exit_code::NoCompanion) {
    EXPECT_EQ(state().runFlag, 0);
  }
  EXPECT_FALSE(filer().screenSwitched);
}

INSTANTIATE_TEST_SUITE_P(
    Startup, ExitCodes,
    ::testing::Values(
        ExitCase{"Wrong", exit_code::ConfigWrong, "KD.DEF is wrong.",
                 "Line 2 of KD.DEF: this is not a record"},
        ExitCase{"Missing", exit_code::ConfigMissing, "KD.DEF is not found",
                 "KD.DEF was looked for in KDDEF=", true},
        ExitCase{"NoCompanion", exit_code::NoCompanion, "Execute R.COM", "Start it through r: r kd"},
        ExitCase{"NoMemory", exit_code::NoMemory, "More memory required"},
        ExitCase{"TooSmall", exit_code::TerminalTooSmall,
                 "The terminal is too small for the filer: it needs at least 80 columns and 24 rows."}),
    [](const auto& info) { return std::string(info.param.name); });

// A host exception in the middle of a run: the screen goes back to the DOS
// screen, the cause is printed there, the code is 255 and runFlag is clear.
TEST_F(Startup, ARunTimeErrorSaysWhatFailedOnTheDosScreen) {
  run();
  state().runFlag = 1;
  type(key(scan::Down));
  failHost("disk on fire");
  expectRunTimeError();
  EXPECT_EQ(run(), exit_code::RunTimeError);
  EXPECT_EQ(standardOutput(), "Run-time error: disk on fire\r\n");
  EXPECT_EQ(state().runFlag, 0);
  EXPECT_FALSE(filer().screenSwitched);
  EXPECT_TRUE(machine().video.dosScreenShown());
}

// The harness fails a test whose filer dies unless the test expects it,
// whatever the test does with run()'s result.
TEST_F(Startup, ARunThatDiesUnexpectedlyFailsTheTest) {
  failHost("disk on fire");
  EXPECT_NONFATAL_FAILURE(run(), "run-time error; it wrote: Run-time error: disk on fire");
  failHost("again");
  expectRunTimeError();
  run();
  failHost("once more");  // the expectation was for one run only
  EXPECT_NONFATAL_FAILURE(run(), "run-time error");
}

TEST(ExitMessages, CodesWithoutAMessage) {
  EXPECT_EQ(ExitMessage(exit_code::Quit), "");
  EXPECT_EQ(ExitMessage(exit_code::RunTimeError), "");
  EXPECT_EQ(ExitMessage(exit_code::ScriptEnded), "");
}

}  // namespace
}  // namespace kd::scenario

namespace kd::scenario {
namespace {

TEST_F(Startup, AResizedTerminalIsDrawnAgainWithTheCursorOnItsEntry) {
  makeFiles("c/D", 40);
  startIn("c/D");
  type(key(scan::Down), 14);  // row 16, the last cursor row of 25 lines
  run();
  int entry = top(kWindow1) + cursorRow(kWindow1);
  machine().video.resize(24, 100);
  ASSERT_TRUE(ScreenSizeChanged(filer().screen));
  RedrawAfterResize(filer());
  EXPECT_FALSE(ScreenSizeChanged(filer().screen));
  EXPECT_EQ(top(kWindow1) + cursorRow(kWindow1), entry);
  EXPECT_LE(cursorRow(kWindow1), 15);
  EXPECT_NE(rowText(6).substr(50).find("C:\\D\\*.*"), std::string::npos);
  EXPECT_NE(rowText(23).find("files("), std::string::npos);  // status lines on the new last frame row
  EXPECT_NE(rowText(1).find("the Zorva's Filer"), std::string::npos);
}

TEST_F(Startup, ATerminalTooSmallForAMomentSaysSoAndWaits) {
  run();
  machine().video.resize(20, 70);
  EXPECT_THROW(RedrawAfterResize(filer()), ScriptEnded);  // waiting for the next key
  EXPECT_NE(rowText(1).find("The terminal is too small"), std::string::npos);
}

// The clock would write into the text; a key changes nothing.
TEST_F(Startup, ATerminalTooSmallShowsItsTextAloneAndKeysOnlyBeep) {
  run();
  machine().video.resize(20, 70);
  filer().console.clockRequested = true;
  keyboard().pushNoKeyYet();
  EXPECT_THROW(RedrawAfterResize(filer()), ScriptEnded);
  const std::uint8_t* buffer = machine().video.textBuffer();  // where the clock writes
  std::string shown;
  for (int c = 0; c < 70; ++c) shown.push_back(char(buffer[2 * c]));
  EXPECT_EQ(shown, std::string(ExitMessage(exit_code::TerminalTooSmall)).substr(0, 70));
  keyboard().push(letter('q'));
  keyboard().pushNoKeyYet();
  EXPECT_THROW(RedrawAfterResize(filer()), ScriptEnded);
  EXPECT_EQ(beeps(), 1);
  EXPECT_FALSE(filer().quitFlag);
}

}  // namespace
}  // namespace kd::scenario
