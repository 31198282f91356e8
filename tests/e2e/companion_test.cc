// The companion through the real r in a pseudo-terminal, with machine_demo
// playing the filer: hand-overs, the directory a command leaves, the exit
// code, the state file's removal and the shell function's cd; and the
// filer started alone, which starts the r beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

// A run of r with the play filer in a fresh directory. TMPDIR is private to
// the test, so whatever r creates (its private directory) is seen there.
struct CompanionRun {
  TempDir work, tmpdir, drive;
  PtyOptions options(int handOvers, std::vector<std::string> args = {}) {
    PtyOptions o;
    o.argv = {bin("r"), bin("tests/machine_demo")};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.cwd = work.path();
    o.env = {{"MACHINE_DEMO_HANDOVER", std::to_string(handOvers)},
             {"TMPDIR", tmpdir.path()},
             {"ZORVA_DRIVES", "C=" + drive.path()},
             {"ZORVA_RESIDENT", drive / "not-a-state-file"}};  // an outer r's: ignored
    o.unsetEnv = {"TMP", "COMSPEC"};
    o.env.push_back({"SHELL", "/bin/sh"});
    return o;
  }
  // r alone in place beside a kd that is a shell script running line:
  // another build, which r starts as a program of its own.
  PtyOptions besideAnotherKd(const TempDir& place, const std::string& line) {
    fs::copy_file(bin("r"), place / "r");
    std::ofstream(place / "kd") << "#!/bin/sh\n" << line << "\n";
    fs::permissions(place / "kd", fs::perms::owner_all);
    PtyOptions o = options(0);
    o.argv = {place / "r"};
    return o;
  }
  std::size_t entriesInTmpdir() const {
    return std::distance(fs::directory_iterator(tmpdir.path()), fs::directory_iterator());
  }
};

TEST(Companion, HandsOverTwiceFollowsTheDirectoryAndRemovesItsState) {
  CompanionRun run;
  PtySession s(run.options(2, {"first", "args"}));
  std::string final = run.work / "step1/step2";
  ASSERT_TRUE(s.waitForText("start 3 in " + final)) << s.screen().text();
  EXPECT_TRUE(s.screen().contains("args: (none)"));  // restarts get no arguments
  EXPECT_EQ(fileText(run.work / "step1/marker"), "done-1\n");
  EXPECT_EQ(fileText(final + "/marker"), "done-2\n");
  EXPECT_EQ(run.entriesInTmpdir(), 1u);  // r's private directory, while the filer runs
  s.type("x");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

TEST(Companion, TheFirstStartGetsTheArguments) {
  CompanionRun run;
  PtySession s(run.options(0, {"first", "args"}));
  ASSERT_TRUE(s.waitForText("args: first args")) << s.screen().text();
  s.type("x");
  EXPECT_EQ(s.waitExit(), 0);
}

TEST(Companion, EndsWithTheFilersExitCode) {
  for (int code : {0, 3, 5}) {
    CompanionRun run;
    PtyOptions o = run.options(1);
    o.env.push_back({"MACHINE_DEMO_EXIT", std::to_string(code)});
    PtySession s(o);
    ASSERT_TRUE(s.waitForText("waits for a key")) << s.screen().text();
    s.type("x");
    EXPECT_EQ(s.waitExit(), code);
    EXPECT_EQ(run.entriesInTmpdir(), 0u);
  }
}

TEST(Companion, AFilerEndedBySignalEndsRWith128PlusTheSignal) {
  CompanionRun run;
  PtySession s(run.options(0));
  ASSERT_TRUE(s.waitForText("waits for a key")) << s.screen().text();
  auto at = s.screen().find("pid ");
  ASSERT_TRUE(at);
  pid_t filer = std::stoi(s.screen().row(at->first).substr(at->second + 4));
  kill(filer, SIGTERM);
  EXPECT_EQ(s.waitExit(), 128 + SIGTERM);
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
  Screen screen = s.screen();
  EXPECT_FALSE(screen.altScreen);
  EXPECT_TRUE(screen.cursorVisible);
}

TEST(Companion, FollowsTheDirectoryEvenWhenTheLineExits) {
  CompanionRun run;
  PtyOptions o = run.options(1);
  o.env.push_back({"MACHINE_DEMO_COMMAND", "mkdir -p far && cd far && exit 3"});
  PtySession s(o);
  ASSERT_TRUE(s.waitForText("start 2 in " + run.work / "far")) << s.screen().text();
  s.type("x");
  EXPECT_EQ(s.waitExit(), 0);
}

TEST(Companion, AHangUpDuringACommandEndsRWithoutRestartingTheFiler) {
  CompanionRun run;
  PtyOptions o = run.options(1);
  o.env.push_back({"MACHINE_DEMO_COMMAND", "echo running > flag; exec sleep 60"});
  PtySession s(o);
  std::string flag = run.work / "flag";
  ASSERT_TRUE(s.waitFor([&](const Screen&) { return fs::exists(flag); }));
  s.sendSignal(SIGHUP);
  EXPECT_EQ(s.waitExit(), 128 + SIGHUP);
  EXPECT_FALSE(s.screen().contains("waits for a key"));
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

TEST(Companion, GivesTheFilerAPrivateTmpWhenNoneIsSet) {
  CompanionRun run;
  PtyOptions o = run.options(1);
  o.env.push_back({"MACHINE_DEMO_COMMAND", "stat -c '%a' \"$TMP\" > tmpmode; echo \"$TMP\" > tmpname"});
  PtySession s(o);
  ASSERT_TRUE(s.waitForText("waits for a key")) << s.screen().text();
  EXPECT_EQ(fileText(run.work / "tmpmode"), "700\n");
  EXPECT_EQ(fileText(run.work / "tmpname").rfind(run.tmpdir.path() + "/", 0), 0u);
  s.type("x");
  EXPECT_EQ(s.waitExit(), 0);
}

TEST(Companion, CdFileNamesTheDirectoryTheFilerEndedIn) {
  CompanionRun run;
  PtyOptions o = run.options(1);
  std::string cdFile = run.drive / "cd";
  o.argv.insert(o.argv.begin() + 1, {"--cd-file", cdFile});
  PtySession s(o);
  ASSERT_TRUE(s.waitForText("waits for a key")) << s.screen().text();
  s.type("x");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(fileText(cdFile), run.work / "step1" + "\n");
}

// The shell function: bash sources shell/kd.bash, runs kd, and is in the
// directory the filer ended in afterwards.
TEST(Companion, TheBashFunctionChangesToTheDirectoryTheFilerEndedIn) {
  CompanionRun run;
  fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
  PtyOptions o = run.options(2);
  std::string script =
      "source '" + (source / "shell/kd.bash").string() + "'; kd; echo \"rc=$? now in $PWD.\"";
  o.argv = {"bash", "--norc", "--noprofile", "-c", script};
  o.env.push_back({"KD_R", bin("r")});
  o.env.push_back({"KD_FILER", bin("tests/machine_demo")});
  PtySession s(o);
  ASSERT_TRUE(s.waitForText("waits for a key")) << s.screen().text();
  s.type("x");
  ASSERT_TRUE(s.waitForText("rc=0 now in " + run.work / "step1/step2" + ".")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
}

// A copy of the program in DIR, with no r beside it.
std::string Alone(const TempDir& dir, const std::string& program) {
  std::string copy = dir / program;
  fs::copy_file(bin(program), copy, fs::copy_options::overwrite_existing);
  return copy;
}

// The Japanese filer says it in Shift-JIS, which the machine turns into the
// terminal's UTF-8.
TEST(Companion, TheJapaneseFilerWithoutTheCompanionSaysSoInJapanese) {
  TempDir drive, alone;
  PtyOptions o;
  o.argv = {Alone(alone, "kdj")};
  o.cwd = drive.path();
  o.env = {{"ZORVA_DRIVES", "C=" + drive.path()}};
  o.unsetEnv = {"ZORVA_RESIDENT"};
  PtySession s(o);
  EXPECT_TRUE(s.waitForText("R.COM を実行してください")) << s.screen().text();
  EXPECT_TRUE(s.waitForText("r kdj で起動してください")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 4);
}

TEST(Companion, TheFilerWithoutTheCompanionSaysSo) {
  TempDir drive, alone;
  std::ofstream(drive / "foreign") << std::string(5000, 'x');
  // With no r beside it; with a bad block named, though r is beside it.
  for (std::string resident : {std::string(), drive / "missing", drive / "foreign"}) {
    PtyOptions o;
    o.argv = {resident.empty() ? Alone(alone, "kd") : bin("kd")};
    o.cwd = drive.path();
    o.env = {{"ZORVA_DRIVES", "C=" + drive.path()}};
    if (resident.empty())
      o.unsetEnv = {"ZORVA_RESIDENT"};
    else
      o.env.push_back({"ZORVA_RESIDENT", resident});
    PtySession s(o);
    EXPECT_TRUE(s.waitForText("Execute R.COM")) << resident << "\n" << s.screen().text();
    EXPECT_TRUE(s.waitForText("Start it through r: r kd")) << resident << "\n" << s.screen().text();
    EXPECT_EQ(s.waitExit(), 4) << resident;
  }
}

// kd typed in a shell without the kd function: the filer starts its r,
// which runs it with its window paths and brings it back after a command.
TEST(Companion, TheFilerStartedAloneStartsTheCompanionBesideIt) {
  TempDir drive, tmpdir;
  fs::create_directories(drive / "one");
  fs::create_directories(drive / "-two");
  std::ofstream(drive / "-two/inside.txt") << 1;
  PtyOptions o;
  o.argv = {bin("kd"), "one", "--", "-two"};
  o.cwd = drive.path();
  o.env = {{"ZORVA_DRIVES", "C=" + drive.path()}, {"TMPDIR", tmpdir.path()}, {"SHELL", "/bin/sh"}};
  o.unsetEnv = {"ZORVA_RESIDENT", "KDDEF", "TMP", "COMSPEC"};
  PtySession s(o);
  auto frame = [](const Screen& sc) {
    return sc.contains("C:/one/*.*") && sc.contains("C:/-two/*.*") && sc.contains("inside.txt") &&
           sc.contains("files(");
  };
  ASSERT_TRUE(s.waitFor(frame)) << s.screen().text();
  // A command: the filer ends, r runs it and starts the filer again.
  s.type("x");
  s.type("env > seen\r");
  ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return fs::exists(drive / "one/seen") && frame(sc); }))
      << s.screen().text();
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return sc.contains("seen"); })) << s.screen().text();
  std::string seen = fileText(drive / "one/seen");
  EXPECT_EQ(seen.find("ZORVA_STARTED_R"), std::string::npos) << seen;  // not handed on by r
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_FALSE(s.screen().contains("Execute R.COM")) << s.screen().text();
  EXPECT_EQ(std::distance(fs::directory_iterator(tmpdir.path()), fs::directory_iterator()), 0);
}

// An r beside the filer that is not the companion (it runs the filer again
// without the block), or that is the filer itself: the filer says it needs
// the companion instead of starting it over and over.
TEST(Companion, TheFilerStartsNoCompanionThatIsNotOne) {
  for (std::string kind : {"foreign", "link"}) {
    TempDir drive, alone;
    std::string kd = Alone(alone, "kd");
    if (kind == "foreign") {
      std::ofstream(alone / "r") << "#!/bin/sh\necho foreign r >> '" << (drive / "runs")
                                 << "'\nshift\nexec \"$@\"\n";
      fs::permissions(alone / "r", fs::perms::owner_all);
    } else {
      fs::create_symlink(kd, alone / "r");
    }
    PtyOptions o;
    o.argv = {kd};
    o.cwd = drive.path();
    o.env = {{"ZORVA_DRIVES", "C=" + drive.path()}};
    o.unsetEnv = {"ZORVA_RESIDENT", "ZORVA_STARTED_R"};
    PtySession s(o);
    EXPECT_TRUE(s.waitForText("Execute R.COM")) << kind << "\n" << s.screen().text();
    EXPECT_TRUE(s.waitForText("Start it through r: r kd")) << kind << "\n" << s.screen().text();
    EXPECT_EQ(s.waitExit(), 4) << kind;
    EXPECT_EQ(fileText(drive / "runs"), kind == "foreign" ? "foreign r\n" : "") << kind;
  }
}

// The program r starts: one that cannot be run is named with the reason and
// ends r with 127; a script runs, without "#!" through the shell, and sees
// the state block's variable and the directory watch as the filer does.
TEST(Companion, StartsWhatItCanAndSaysWhyNot) {
  CompanionRun run;
  std::string report = "echo \"sees $ZORVA_RESIDENT and $(readlink /proc/$$/fd/$ZORVA_WATCH)\"\n";
  std::string withLine = run.work / "with-line", plain = run.work / "plain";
  std::ofstream(withLine) << "#!/bin/sh\n" << report;
  std::ofstream(plain) << report;
  for (const std::string& script : {withLine, plain}) fs::permissions(script, fs::perms::owner_all);
  struct Case {
    std::string program, text;
    int code;
  } cases[] = {{run.work / "missing", "r: cannot start " + run.work / "missing", 127},
               {withLine, "sees /dev/fd/", 0},
               {plain, "sees /dev/fd/", 0}};
  for (const Case& c : cases) {
    PtyOptions o = run.options(0);
    o.argv = {bin("r"), c.program};
    PtySession s(o);
    EXPECT_TRUE(s.waitForText(c.text)) << c.program << "\n" << s.screen().text();
    if (c.code == 0) {
      EXPECT_TRUE(s.waitForText("inotify")) << c.program << "\n" << s.screen().text();
    }
    EXPECT_EQ(s.waitExit(), c.code) << c.program;
    EXPECT_EQ(run.entriesInTmpdir(), 0u) << c.program;
  }
}

// The kd beside r is the filer r holds only when it is the same build: a
// kd of another build (here a script) beside it is the program r starts.
TEST(Companion, TheKdBesideItIsStartedWhenItIsAnotherBuild) {
  CompanionRun run;
  TempDir place;
  PtyOptions o = run.besideAnotherKd(place, "echo \"another kd sees $ZORVA_RESIDENT\"");
  PtySession s(o);
  EXPECT_TRUE(s.waitForText("another kd sees /dev/fd/")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

// The pipe the filer waits on before its first screen is r's own to hand
// down: one named in r's environment (an outer program's) never reaches the
// filer, which would wait on it, or take a descriptor of its own for it. On
// one processor r hands down none at all.
TEST(Companion, AnOuterReadyPipeNeverReachesTheFiler) {
  CompanionRun run;
  TempDir place;
  PtyOptions o = run.besideAnotherKd(place, "echo \"another kd waits on [$ZORVA_READY]\"");
  o.env.push_back({"ZORVA_READY", "2"});
  cpu_set_t before;
  ASSERT_TRUE(PinToOneProcessor(before));  // r and the filer keep it
  PtySession s(o);
  sched_setaffinity(0, sizeof before, &before);
  EXPECT_TRUE(s.waitForText("another kd waits on []")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

}  // namespace
}  // namespace kd::test
