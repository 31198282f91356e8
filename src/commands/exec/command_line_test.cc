// The routes of a command line: handed over, through the batch file, run
// directly; the stop keys, the flags, the refusals.
#include "commands/exec/command_line.h"

#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

using CommandLine = ExecScenario;

// Drives the filer with typed keys and checks which route a command line took and what it left on
// disk, on the screen and in the saved state. A test writes its template with configure, places
// the cursor with start, then presses Y through runCommand; configure comes first because start
// already runs the filer. Exit code Quit goes with a line handed over, which just stays in
// pendingCommand since no companion runs here. ScriptEnded goes with a filer that stayed until the
// typed keys ran out.
TEST_F(CommandLine, APlainLineIsHandedOver) {
  configure("dir");
  start();
  EXPECT_EQ(runCommand(), exit_code::Quit);
  EXPECT_TRUE(handedOverAtAll());
  EXPECT_EQ(handedOver(), "dir");
  EXPECT_FALSE(exists("tmp/!zorva!.bat"));
}

TEST_F(CommandLine, PassesBeforeTheLastRunDirectlyAndEcho) {
  configure("echo $M >> log.txt");
  start();
  mark({"A", "B", "C"});
  EXPECT_EQ(runCommand(), exit_code::Quit);
  // Three marks make three passes. A and B run through the shell here, while C is only stored as
  // the handed-over line, so the log lacks it.
  EXPECT_EQ(hostFile("c/W/log.txt"), "A\nB\n");
  EXPECT_EQ(handedOver(), "echo 'C' >> log.txt");
  EXPECT_NE(standardOutput().find("C:\\W>echo 'A' >> log.txt\r\n"), std::string::npos);
  EXPECT_NE(standardOutput().find("C:\\W>echo 'B' >> log.txt\r\n"), std::string::npos);
}

// $e silences the echo, not the command: pass A still writes the log, and B is the last pass, left
// pending.
TEST_F(CommandLine, NoEchoWithDollarE) {
  configure("echo $M$e >> log.txt");
  start();
  mark({"A", "B"});
  runCommand();
  EXPECT_EQ(hostFile("c/W/log.txt"), "A\n");
  EXPECT_EQ(standardOutput().find("C:\\W>"), std::string::npos);
}

TEST_F(CommandLine, CtrlAltHeldStopsBeforeAnythingRuns) {
  configure("echo $M >> log.txt");
  start();
  mark({"A", "B", "C"});
  type(letter('y'));
  // Queued right behind Y, so the stop is already waiting when the first pass would start. The
  // marks go even though no pass ran.
  type(letter('c', shift::Ctrl | shift::Alt));
  EXPECT_EQ(run(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_FALSE(exists("c/W/log.txt"));
  EXPECT_TRUE(markedInListing(kWindow1).empty());
}

// Ctrl+Alt held as the second pass starts: the first ran, no other starts.
TEST_F(CommandLine, CtrlAltHeldAsAPassStartsEndsTheRunAndSaysSo) {
  configure("echo $M >> log.txt");
  shiftPollHook = [this] { return std::uint8_t(exists("c/W/log.txt") ? shift::Ctrl | shift::Alt : 0); };
  start();
  mark({"A", "B", "C"});
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_EQ(lines("c/W/log.txt"), std::vector<std::string>{"A"});
  EXPECT_NE(messageArea().find("The run was interrupted: no further command starts."), std::string::npos);
}

// Ctrl+C while a pass runs (the command here sends the interrupt to the
// filer as the terminal would): that pass ends, no further one starts, not
// even the last that would be handed over.
TEST_F(CommandLine, CtrlCDuringAPassEndsTheRun) {
  configure("echo $M >> log.txt && kill -INT $$PPID");
  start();
  mark({"A", "B", "C"});
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_EQ(lines("c/W/log.txt"), std::vector<std::string>{"A"});
  EXPECT_NE(messageArea().find("The run was interrupted: no further command starts."), std::string::npos);
}

TEST_F(CommandLine, WithoutSwitchingScreensTheFilerStaysAndReadsTheWindowsAgain) {
  configure("echo $C > out.txt$*");
  start();
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_EQ(hostFile("c/W/out.txt"), "FOO.TXT\n");
  // OUT.TXT did not exist when start listed the window, so finding it proves a fresh read after
  // the command.
  EXPECT_NE(indexOf(kWindow1, "OUT.TXT"), 0);
  EXPECT_EQ(standardOutput().find("C:\\W>"), std::string::npos);  // no echo
}

TEST_F(CommandLine, ABatchFileRunDirectlyIsDeletedAfterwards) {
  // "#;" splits the template into two lines, which calls for the batch file; "$*" keeps the filer
  // running, so it can delete the file itself.
  configure("echo a > a.txt#;echo b > b.txt$*");
  start();
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  EXPECT_EQ(hostFile("c/W/a.txt") + hostFile("c/W/b.txt"), "a\nb\n");
  EXPECT_FALSE(exists("tmp/!zorva!.bat"));
}

TEST_F(CommandLine, TheBatchFileIsAShellScriptItsOwnerAloneMayRun) {
  configure("echo a#;echo b");
  start();
  runCommand();
  struct stat st {};
  // The file must still exist here: its call was handed over, and the companion would need it
  // after the filer has ended.
  ASSERT_EQ(stat(host("tmp/!zorva!.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(hostFile("tmp/!zorva!.bat"), "echo a\necho b\n");
}

TEST_F(CommandLine, ALineTooLongForTheCompanionGoesThroughTheBatchFile) {
  configure("echo $p $p $p $p $p $p");
  start();
  EXPECT_EQ(runCommand(), exit_code::Quit);
  EXPECT_EQ(handedOver(), batchCall());
  std::string word = "'" + host("c/W") + "/'";
  std::string line = "echo " + word + " " + word + " " + word + " " + word + " " + word + " " + word;
  // Guards the premise: the length depends on the host root's path, and with a short root the line
  // would fit and the test would prove nothing.
  ASSERT_GT(line.size(), 127u);
  EXPECT_EQ(batchLines(), std::vector<std::string>{line});
}

TEST_F(CommandLine, ALineTooLongForTheCommandTailRunsWholeThroughTheBatchFile) {
  configure("echo $p$p$p$p$p$p > long.txt$*");
  start();
  runCommand();
  std::string dir = host("c/W") + "/";
  ASSERT_GT(6 * dir.size(), 126u);
  EXPECT_EQ(hostFile("c/W/long.txt"), dir + dir + dir + dir + dir + dir + "\n");
}

TEST_F(CommandLine, NamesBeyondAsciiReachTheShellInHostText) {
  makeFile("c/W/caf\xc3\xa9.txt");
  configure("cat $C");
  start("CAF\x90.TXT");  // upper case, as DOS lists it
  runCommand();
  // The line is far below the length limit, so it is the name beyond ASCII that sends it through
  // the batch file. The script holds the host's lower-case name, not the one listed.
  EXPECT_EQ(handedOver(), batchCall());
  EXPECT_EQ(batchLines(), std::vector<std::string>{"cat 'caf\xc3\xa9.txt'"});
}

// The host shell takes a line of any length: an expansion longer than a
// DOS line goes whole through the batch file.
TEST_F(CommandLine, AnExpansionLongerThanADosLineRunsWhole) {
  std::string longName(120, 'n');
  makeFile("c/W/" + longName);
  configure("touch ran#;echo $C $C $C");
  start("~");
  EXPECT_EQ(runCommand(), exit_code::Quit);
  EXPECT_EQ(handedOver(), batchCall());
  std::string word = "'" + longName + "'";
  EXPECT_EQ(batchLines(), (std::vector<std::string>{"touch ran", "echo " + word + " " + word + " " + word}));
  EXPECT_EQ(beeps(), 0);
}

TEST_F(CommandLine, ABatchFileThatCannotBeMadeRunsNothing) {
  makeDir("tmp/!zorva!.bat");                     // a directory where the file would go
  // configure writes its own Y row without flags, so this row is passed as an extra line beside an
  // empty template.
  configure("", "101! Y touch ran#;echo b\r\n");  // a row that waits
  start();
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_FALSE(exists("c/W/ran"));
  EXPECT_NE(messageArea().find("Can't create tempolary file."), std::string::npos);
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(state().waitKeyFlag, 0);  // no later command pauses for this one
}

// The batch file's own call must fit the companion's field: a TMP so deep
// that it does not refuses the command rather than cut the call.
TEST_F(CommandLine, ABatchFileTooDeepToCallIsRefused) {
  // The path has 4 + 60 + 1 + 60 = 125 characters; "/!zorva!.bat" adds 12 and the call's dot,
  // space and quotes 4. That makes 141, above 127 even before the host root is counted.
  std::string deep = "tmp/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  makeDir(deep);
  configure("touch ran#;echo b");
  setEnv("TMP", host(deep));
  start();
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_FALSE(exists("c/W/ran"));
  EXPECT_NE(messageArea().find("The command line is too long: nothing runs."), std::string::npos);
}

TEST_F(CommandLine, WithoutTmpTheBatchFileLiesInTheWindowsDirectory) {
  configure("echo a#;echo b");
  setEnv("TMP", "");
  start();
  runCommand();
  EXPECT_EQ(handedOver(), ". '" + host("c/W") + "/!zorva!.bat'");
  EXPECT_EQ(lines("c/W/!zorva!.bat"), (std::vector<std::string>{"echo a", "echo b"}));
}

TEST_F(CommandLine, TheWaitFlagIsHonouredByTheRestartedFiler) {
  configure("true$!");
  start();
  runCommand();
  // The flag outlives the first run in the saved state. The second run pauses on it and clears it,
  // so one command causes one pause.
  EXPECT_EQ(state().waitKeyFlag, 1);
  type(letter('z'));  // the key that ends the pause
  run();
  EXPECT_NE(standardOutput().find("Hit anykey to continue...."), std::string::npos);
  EXPECT_EQ(state().waitKeyFlag, 0);
}

TEST_F(CommandLine, TheWaitFlagMeansNothingToACommandThatEndsInTheFiler) {
  configure("true$!$*");
  start();
  runCommand();
  EXPECT_EQ(state().waitKeyFlag, 0);
}

TEST_F(CommandLine, TheWindowFollowsTheDirectoryTheCommandLeft) {
  makeDir("c/W/SUB");
  configure("cd SUB$h$*");
  start();
  runCommand();
  EXPECT_EQ(path(kWindow1), "C:\\W\\SUB\\");
}

TEST_F(CommandLine, AFailingOrMissingProgramAndAWrongComspecBringBothWindowsBack) {
  setEnv("COMSPEC", "C:\\COMMAND.COM");
  configure("no-such-program-of-kd#; false$*");
  start();
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);
  // Neither program succeeds, and the failure must not keep the filer from restoring both windows.
  EXPECT_EQ(path(kWindow1), "C:\\W\\");
  EXPECT_EQ(path(kWindow2), "D:\\B\\");
  EXPECT_NE(indexOf(kWindow1, "FOO.TXT"), 0);
}

TEST_F(CommandLine, MarksAreGoneAfterACommandInTheFiler) {
  configure("true $M$*");
  start();
  mark({"A", "B"});
  runCommand();
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_TRUE(MarkListEmpty(filer().marks));
}

}  // namespace
}  // namespace kd::exec_test
