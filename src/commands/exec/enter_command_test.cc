#include "commands/exec/enter_command.h"

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scenario/nav_scenario.h"

namespace kd::nav_test {
namespace {

using Enter = NavScenario;

// Permissions do not bind root, and CI runs as root: there the check runs
// in a child that has become an ordinary user.
bool AsOrdinaryUser(const std::function<bool()>& check) {
  if (geteuid() != 0) return check();
  pid_t child = fork();
  if (child == 0) {
    bool passed = setgid(65534) == 0 && setuid(65534) == 0 && check();
    _exit(passed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(Enter, EntersASubdirectoryWithTheCursorOnItsParentEntry) {
  startIn("c/A");
  run();
  state().win(kWindow1).mask = "D*";  // DOCS and nothing else
  run();                              // listed with that mask
  typeMoveTo("DOCS");
  type(key(scan::Enter, 0x0D));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\DOCS\\");
  EXPECT_EQ(underCursor(kWindow1), "..");
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Enter, IntoADirectoryAndBackWithParentDir) {
  startIn("c/A");
  run();
  typeMoveTo("B");
  type({key(scan::Enter, 0x0D), key(scan::Backspace, 0x08)});
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(underCursor(kWindow1), "B");
}

TEST_F(Enter, OnTheParentEntryGoesUpWithTheCursorOnTheDirectoryLeft) {
  startIn("c/A/B");
  run();
  typeMoveTo("..");
  type(key(scan::Enter, 0x0D));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(underCursor(kWindow1), "B");
}

TEST_F(Enter, OnTheOwnEntryReadsTheDirectoryAgain) {
  writeKdDef(std::string(kNavKdDef) + "827 +\r\n");  // show the directory's own entry
  startIn("c/A/B");
  run();
  ASSERT_EQ(entryName(kWindow1, 1), "*.*");
  typeMoveTo("*.*");
  type(key(scan::Enter, 0x0D));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\B\\");
  EXPECT_EQ(beeps(), 0);
}

// No association fits: nothing runs, the windows are read again.
TEST_F(Enter, OnAFileWithoutAnAssociationNothingRuns) {
  startIn("c/A");
  run();
  typeMoveTo("README.TXT");
  type(key(scan::Enter, 0x0D));
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_EQ(state().runFlag, 0);
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(underCursor(kWindow1), "README.TXT");
  EXPECT_EQ(beeps(), 0);
}

// Eight levels of eight-letter names pass the 67 characters of a window
// path: the machine gives the deepest directory a drive of its own.
TEST_F(Enter, ADirectoryTooDeepForDosGetsADriveOfItsOwn) {
  std::string rel = "c";
  for (int i = 0; i < 7; ++i) rel += "/LEVEL00" + std::to_string(i);
  makeDir(rel + "/LEVEL007");
  startIn(rel);
  run();
  ASSERT_EQ(path(kWindow1).size(), 66u);
  typeMoveTo("LEVEL007");
  type(key(scan::Enter, 0x0D));
  run();
  ASSERT_EQ(path(kWindow1).size(), 3u) << path(kWindow1);
  EXPECT_NE(path(kWindow1)[0], 'C');
  EXPECT_TRUE(screenHas(path(kWindow1).substr(0, 2) + " is a new drive for a directory too deep for DOS."));
}

// The filer is started again after every command: a window on a drive
// given to a deep directory must still be there, on the same drive.
TEST_F(Enter, ADriveGivenToADeepDirectorySurvivesARestart) {
  std::string rel = "c";
  for (int i = 0; i < 7; ++i) rel += "/LEVEL00" + std::to_string(i);
  makeDir(rel + "/LEVEL007/INSIDE");
  startIn(rel);
  run();
  typeMoveTo("LEVEL007");
  type(key(scan::Enter, 0x0D));
  run();
  std::string drive = path(kWindow1);
  ASSERT_EQ(drive.size(), 3u) << drive;
  run();  // a new machine over the same state file
  EXPECT_EQ(path(kWindow1), drive);
  typeMoveTo("INSIDE");
  type(key(scan::Enter, 0x0D));
  run();
  EXPECT_EQ(path(kWindow1), drive + "INSIDE\\");
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Enter, ADirectoryTooDeepWithNoLetterFreeIsRefused) {
  std::string rel = "c";
  for (int i = 0; i < 7; ++i) rel += "/LEVEL00" + std::to_string(i);
  makeDir(rel + "/LEVEL007");
  for (char d = 'A'; d <= 'Z'; ++d)
    if (!options.drives.count(d)) mapDrive(d, "c");
  startIn(rel);
  run();
  std::string before = path(kWindow1);
  typeMoveTo("LEVEL007");
  type(key(scan::Enter, 0x0D));
  run();
  EXPECT_EQ(path(kWindow1), before);
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(screenHas("Path is too deep: no drive letter is free."));
}

TEST_F(Enter, ParentDirLeadsOutOfADriveGivenToADeepDirectory) {
  std::string rel = "c";
  for (int i = 0; i < 7; ++i) rel += "/LEVEL00" + std::to_string(i);
  makeDir(rel + "/LEVEL007");
  startIn(rel);
  run();
  typeMoveTo("LEVEL007");
  type({key(scan::Enter, 0x0D), key(scan::Backspace, 0x08)});
  run();
  EXPECT_EQ(path(kWindow1).size(), 66u) << path(kWindow1);
  EXPECT_EQ(path(kWindow1)[0], 'C');
  EXPECT_EQ(beeps(), 0);
}

// A directory that cannot be read is not entered: the window stays, the
// cursor on it, and the report goes with the next key, as any command's.
TEST_F(Enter, TheReportOfAnUnreadableDirectoryGoesWithTheNextKey) {
  makeDir("c/A/LOCKED");
  options.stateFile = host("ordinary/state");
  makeDir("ordinary");
  for (const char* dir : {"", "ordinary", "kddef"}) chmod(host(dir).c_str(), 0777);
  chmod(host("c/A/LOCKED").c_str(), 0);
  EXPECT_TRUE(AsOrdinaryUser([&] {
    startIn("c/A");
    run();
    typeMoveTo("LOCKED");
    type({key(scan::Enter, 0x0D)});
    run();
    bool stayed = path(kWindow1) == "C:\\A\\" && underCursor(kWindow1) == "LOCKED" &&
                  screenHas("The directory cannot be read.");
    type({key(scan::Left, 0)});
    run();
    return stayed && path(kWindow1) == "C:\\A\\" && !screenHas("cannot be read");
  }));
}

}  // namespace
}  // namespace kd::nav_test
