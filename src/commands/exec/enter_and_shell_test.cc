// Enter on a file runs its association; SHELL runs a typed line; SHOW DOS
// PLANE shows the commands' screen until a key.
#include "commands/exec/enter_command.h"
#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

// Checks the commands that reach RunCommandLine without a Y row: Enter, which picks a command by
// the file's extension, and the shell prompt, which takes a typed line; the last test covers the
// key that shows the commands' screen. The tests write a definition file, put the cursor on a file
// with start, then type keys and run. A run that ends while the filer still waits for a key leaves
// the prompt or screen in place to be examined.
class EnterAndShell : public ExecScenario {
 protected:
  // The empty template leaves out the Y row. K and V are bound to the shell and to the DOS screen,
  // and the association rows follow.
  void associations(const std::string& rows) { configure("", "003 K\r\n002 V\r\n" + rows); }
  int enter() {
    type(key(scan::Enter, '\r'));
    return run();
  }
};

// The rows are tried in order: .DOC does not fit FOO.TXT, .TXT does, and the search ends before it
// reaches ".*".
TEST_F(EnterAndShell, TheFirstAssociationOfTheExtensionRuns) {
  associations("201 .DOC doc $C\r\n202 .TXT view $C\r\n203 .* any $C\r\n");
  start();
  EXPECT_EQ(enter(), exit_code::Quit);
  EXPECT_EQ(handedOver(), "view 'FOO.TXT'");
}

TEST_F(EnterAndShell, AnEveryFileRowBeforeWins) {
  associations("201 .* any $C\r\n202 .TXT view $C\r\n");
  start();
  enter();
  EXPECT_EQ(handedOver(), "any 'FOO.TXT'");
}

TEST_F(EnterAndShell, ANameWithoutExtensionOnlyMatchesEveryFile) {
  for (std::string rows : {"201 .TXT view $C\r\n", "201 .TXT view $C\r\n202 .* any $C\r\n"}) {
    // Both rounds share one fixture, so the saved state of the first must go before the second
    // starts.
    forgetState();
    associations(rows);
    start("A");
    int code = enter();
    if (rows.find(".*") == std::string::npos) {
      EXPECT_EQ(code, exit_code::ScriptEnded);
      EXPECT_FALSE(handedOverAtAll());
    } else {
      EXPECT_EQ(handedOver(), "any 'A'");
    }
  }
}

TEST_F(EnterAndShell, TheNextEntryFlagMovesTheCursorOnAndTheWaitFlagPauses) {
  associations("201!# .* true$*\r\n");
  start("A");
  enter();
  // The name of entry k + 1 is stored as the cursor file before the command runs, and the reload
  // afterwards puts the cursor there.
  EXPECT_EQ(underCursor(kWindow1), entryName(kWindow1, indexOf(kWindow1, "A") + 1));
  EXPECT_EQ(state().waitKeyFlag, 0);  // a command that ends in the filer does not pause
}

TEST_F(EnterAndShell, TheWaitFlagOfARowPausesTheRestartedFiler) {
  associations("201! .* true\r\n");
  start();
  enter();
  // This row has no "$*", so the command is handed over and the flag stays set for the next run,
  // which pauses until z.
  EXPECT_EQ(state().waitKeyFlag, 1);
  type(letter('z'));
  run();
  EXPECT_NE(standardOutput().find("Hit anykey to continue...."), std::string::npos);
}

TEST_F(EnterAndShell, ShellRunsTheTypedLineWithItsMacros) {
  associations("");
  start();
  type(letter('k'));
  typeLine("less $C");
  EXPECT_EQ(run(), exit_code::Quit);
  EXPECT_EQ(handedOver(), "less 'FOO.TXT'");
}

TEST_F(EnterAndShell, ShellShowsItsTitleAndAPromptAndTheExpansion) {
  associations("");
  start();
  type(letter('k'));
  run();  // the input waits
  EXPECT_NE(messageArea().find("Command shell --- "), std::string::npos);
  EXPECT_NE(messageArea().find("C:\\W>"), std::string::npos);
}

// Row 814 with "-" turns pre-expansion off. The prompt then shows the raw "vi $C" instead of "vi
// 'FOO.TXT'"; the quoted "edit" gives the title in both cases.
TEST_F(EnterAndShell, ThePromptShowsNamesWhereTheTemplateHadMacros) {
  for (bool preExpansion : {true, false}) {
    forgetState();
    configure("\"edit\" vi $C$?", preExpansion ? "" : "814 -\r\n");
    start();
    type(letter('y'));
    run();
    EXPECT_NE(messageArea().find("edit --- "), std::string::npos);
    EXPECT_EQ(messageArea().find("vi 'FOO.TXT'") != std::string::npos, preExpansion);
    EXPECT_EQ(messageArea().find("vi $C") != std::string::npos, !preExpansion);
  }
}

TEST_F(EnterAndShell, EscInTheShellRunsNothingAndTheWindowsComeBack) {
  associations("");
  start();
  type(letter('k'));
  typeText("touch ran");
  // The text is complete but Enter was not pressed, so Esc has a real command to drop.
  type(key(scan::Esc, 0x1B));
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_FALSE(exists("c/W/ran"));
  EXPECT_EQ(path(kWindow1), "C:\\W\\");
  EXPECT_EQ(path(kWindow2), "D:\\B\\");
}

TEST_F(EnterAndShell, ShowDosPlaneUntilAKey) {
  associations("");
  start();
  type(letter('v'));
  run();  // waits for the key on the DOS screen
  EXPECT_TRUE(machine().video.dosScreenShown());
  // V is typed again because the second run starts the filer afresh; z is then the key that brings
  // its screen back.
  type(letter('v'));
  type(letter('z'));
  run();
  EXPECT_FALSE(machine().video.dosScreenShown());
}

}  // namespace
}  // namespace kd::exec_test
