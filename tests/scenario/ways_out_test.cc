// No configuration leaves the user without a way out, and the filer says
// what went wrong: the wrong line of KD.DEF, a directory removed under a
// window, a drive given to a directory outside the mapped drives.
#include <filesystem>

#include "app/run_filer.h"
#include "commands/nav/drive_commands.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

using WaysOut = Scenario;

const Keystroke F10 = key(scan::F10);

// KD.DEF texts that bind no key to QUIT: F10 quits then.
TEST_F(WaysOut, WithoutAQuitKeyF10Quits) {
  for (std::string_view kddef : {"", "; nothing bound\r\n", "008 [CLR]\r\n013 [BS]\r\n"}) {
    writeKdDef(kddef);
    type(F10);
    EXPECT_EQ(run(), exit_code::Quit) << kddef;
  }
}

// The help lists the key it got.
TEST_F(WaysOut, TheHelpListsF10ForQuit) {
  writeKdDef("005 [HELP]\r\n");
  type(key(scan::End));
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  std::string row = rowText(8).substr(43, 34);  // the help's first command line
  EXPECT_NE(row.find("F10"), std::string::npos) << screenText();
  EXPECT_NE(row.find("QUIT"), std::string::npos) << screenText();
}

TEST_F(WaysOut, F10StaysWhatKdDefBindsItTo) {
  makeDir("c/A");
  startIn("c/A");
  writeKdDef("001 Q\r\n008 [F10]\r\n");
  type(F10);
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_EQ(path(kWindow1), "C:\\");  // ROOT DIR.
  type(letter('q'));
  EXPECT_EQ(run(), exit_code::Quit);
}

TEST_F(WaysOut, WithoutAQuitKeyAndF10TakenTheFilerDoesNotStart) {
  for (std::string_view kddef : {"008 [F10]\r\n", "101 [F10] 0 echo\r\n"}) {
    writeKdDef(kddef);
    EXPECT_EQ(run(), exit_code::ConfigWrong) << kddef;
    EXPECT_EQ(
        standardOutput(),
        "KD.DEF is wrong.\r\nNo key is bound to QUIT and F10 does another command: bind a key to QUIT.\r\n")
        << kddef;
  }
}

// The wrong line by its number and its text, cut to the screen, control
// bytes shown as "?".
TEST_F(WaysOut, AWrongKdDefNamesItsLine) {
  std::string comments;
  for (int i = 0; i < 300; ++i) comments += "; comment\r\n";
  struct Case {
    std::string kddef, line;
  };
  std::string longLine = "x" + std::string(200, 'y');
  for (const Case& c :
       {Case{comments + "001 Q\r\nwrong\x1b[2J line\r\n", "Line 302 of KD.DEF: wrong?[2J line"},
        Case{"001 Q\n" + longLine + "\n", "Line 2 of KD.DEF: " + longLine.substr(0, 79 - 18)}}) {
    writeKdDef(c.kddef);
    EXPECT_EQ(run(), exit_code::ConfigWrong);
    EXPECT_EQ(standardOutput(), "KD.DEF is wrong.\r\n" + c.line + "\r\n");
  }
}

// A directory another program removes under the window: the next command
// that loads the window takes it to the nearest parent that exists, and
// so does the next start.
TEST_F(WaysOut, ARemovedDirectoryFallsBackToItsNearestParent) {
  makeFile("c/A/KEEP.TXT");
  struct Case {
    void (*command)(Filer&);
    const char* lands;
  };
  for (Case c : {Case{ParentDir, "C:\\A\\"}, Case{RootDir, "C:\\"}}) {
    makeDir("c/A/B/C");
    startIn("c/A/B/C");
    EXPECT_EQ(run(), exit_code::ScriptEnded);
    std::filesystem::remove_all(host("c/A/B"));
    c.command(filer());
    EXPECT_EQ(path(kWindow1), c.lands);
    EXPECT_TRUE(screenHas("The directory is gone: its nearest parent is shown."));
    EXPECT_FALSE(screenHas("Drive is not ready."));
    forgetState();
  }
  makeDir("c/A/B/C");
  startIn("c/A/B/C");
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  std::filesystem::remove_all(host("c/A/B"));
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_TRUE(screenHas("The directory is gone: its nearest parent is shown."));
}

// Climbing out of a start directory outside the drive map: each new drive
// says why it was given.
TEST_F(WaysOut, ADriveOutsideTheMappedDrivesSaysSo) {
  makeDir("outside/inner");
  startIn("outside/inner");
  type(key(scan::Backspace, 0x08));
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_TRUE(screenHas(" is a new drive for a directory outside the mapped drives."));
  EXPECT_FALSE(screenHas("too deep for DOS"));
}

}  // namespace
}  // namespace kd::scenario
