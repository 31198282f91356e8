// External commands through the real r and kd, as a hostile neighbour and
// an impatient user would try them: a TMP shared with other users, the
// workspaces of an r that was killed, a command that outlives r, a run
// stopped with Ctrl+C, the terminal modes a command changes, the status a
// command ends with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Session {
  TempDir root, kddef, tmpdir;
  explicit Session(const std::string& commands) {
    fs::create_directories(root / "c/work");
    fs::create_directories(root / "home");
    std::ofstream(root / "c/work/a.txt") << "a";
    std::ofstream(kddef / "KD.DEF") << "000 [CR]\n001 Q\n003 X\n016 [SPC]\n813 -\n819 -\n" << commands;
  }
  PtyOptions options() {
    PtyOptions o;
    o.argv = {bin("r"), bin("kd"), "C:\\work", "H:\\"};
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c") + ",H=" + (root / "home")},
             {"KDDEF", kddef.path()},
             {"TMPDIR", tmpdir.path()},
             {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"TMP", "COMSPEC", "ZORVA_RESIDENT"};
    return o;
  }
  bool filerShown(PtySession& s) {
    return s.waitFor([](const Screen& sc) { return sc.altScreen && sc.contains("the Zorva's Filer"); });
  }
  // The pid a command wrote to pid.txt in the work directory; 0 before.
  pid_t commandPid() {
    std::string text = slurp(root / "c/work/pid.txt");
    return text.empty() ? 0 : std::stoi(text);
  }
};

// The list row of window 1 under the cursor bar (-1: none).
int barRow(const Screen& s) {
  for (int r = 6; r <= 22; ++r)
    if (s.at(r, 2).bg != kDefaultColor && s.at(r, 2).bg != 0) return r;
  return -1;
}

std::size_t entries(const fs::path& dir) {
  return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
}

// Another user planted the batch file in a sticky TMP open to all: r gives
// the filer a private folder inside it, the command runs, the planted file
// is neither read nor written, and the folder goes when r ends.
TEST(CommandSafety, ASharedTmpGetsAPrivateFolderAndThePlantedFileIsNeverTouched) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's file needs root";
  Session run("101 Y echo one > one.txt#;echo two > two.txt\n");
  TempDir shared;
  ASSERT_EQ(chmod(shared.path().c_str(), 01777), 0);
  const std::string planted = "id > ROOTPWNED\n";
  std::ofstream(shared / "!zorva!.bat") << planted;
  ASSERT_EQ(chown((shared / "!zorva!.bat").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod((shared / "!zorva!.bat").c_str(), 0666), 0);
  PtyOptions o = run.options();
  o.unsetEnv = {"COMSPEC", "ZORVA_RESIDENT"};
  o.env.push_back({"TMP", shared.path()});
  PtySession s(o);
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("y");
  ASSERT_TRUE(s.waitFor([&](const Screen&) { return slurp(run.root / "c/work/two.txt") == "two\n"; }))
      << s.screen().text();
  EXPECT_EQ(slurp(run.root / "c/work/one.txt"), "one\n");
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  EXPECT_EQ(slurp(shared / "!zorva!.bat"), planted);
  EXPECT_EQ(entries(shared.path()), 2u);  // the planted file and r's private folder
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(entries(shared.path()), 1u);
  EXPECT_FALSE(fs::exists(run.root / "c/work/ROOTPWNED"));
}

// An r killed by SIGKILL leaves its workspace; the next r of the same user
// removes it, and keeps those of an r still running.
TEST(CommandSafety, TheWorkspacesOfAGoneRAreRemovedByTheNext) {
  Session run("");
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a pid that is gone
  fs::path stale = run.tmpdir / ("zorva-" + std::to_string(child) + "-AbCdEf");
  fs::path alive = run.tmpdir / ("zorva-" + std::to_string(getpid()) + "-AbCdEf");
  fs::path other = run.tmpdir / "zorva-keep";
  for (const fs::path& p : {stale, alive, other}) fs::create_directories(p / "tmp");
  std::ofstream(stale / "state") << "x";
  PtySession s(run.options());
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// Many workspaces of a gone r, each full of files: every one is gone when
// the filer shows, on one processor and on all of them (r may remove them
// while the filer starts, never after its first screen).
class StaleWorkspaces : public ::testing::TestWithParam<bool> {};

TEST_P(StaleWorkspaces, AreAllGoneWhenTheFilerShows) {
  Session run("");
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  for (int i = 0; i < 100; ++i) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "S%05d", i);
    fs::path p = run.tmpdir / ("zorva-" + std::to_string(child) + "-" + suffix);
    fs::create_directories(p / "tmp");
    for (int j = 0; j < 20; ++j) std::ofstream(p / "tmp" / ("f" + std::to_string(j))) << j;
  }
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  if (GetParam()) {
    ASSERT_TRUE(PinToOneProcessor(before));  // r and the filer keep it
  }
  PtySession s(run.options());
  sched_setaffinity(0, sizeof before, &before);
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  EXPECT_EQ(std::distance(fs::directory_iterator(run.tmpdir.path()), fs::directory_iterator()),
            1);  // r's own
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Processors, StaleWorkspaces, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "One" : "All"); });

// Keys typed while a handed-over command runs are the filer's next keys.
// The command runs until the test lets it end (a line through a FIFO), once
// the terminal has echoed the key in the command's cooked mode.
TEST(CommandSafety, KeysTypedAheadDuringACommandAreKept) {
  Session run("");
  const std::string go = run.root / "go";
  ASSERT_EQ(mkfifo(go.c_str(), 0600), 0);
  std::ofstream(run.kddef / "KD.DEF", std::ios::app) << "101 Y echo running && read x < " << go << "\n";
  std::ofstream(run.root / "c/work/b.txt") << "b";
  PtySession s(run.options());
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  int bar = barRow(s.screen());
  ASSERT_GT(bar, 0) << s.screen().text();
  s.type("y");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return !sc.altScreen && sc.contains("running"); }))
      << s.screen().text();
  s.type("\x1b[B");  // down, typed while the command runs
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return !sc.altScreen && sc.contains("^[[B"); }))
      << s.screen().text();
  std::ofstream(go) << "end\n";
  ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return sc.altScreen && barRow(sc) == bar + 1; }))
      << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// Ctrl+C during the first pass over four marked files: that command ends,
// no other starts, and the filer says so.
TEST(CommandSafety, CtrlCStopsARunOverMarkedFiles) {
  Session run("101 Y echo started && sleep 5 && echo $M >> log.txt\n");
  for (const char* n : {"b.txt", "c.txt", "d.txt"})
    std::ofstream(run.root / ("c/work/" + std::string(n))) << n;
  PtySession s(run.options());
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("\x1b[B    ");  // onto A.TXT, then mark four
  s.type("y");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    for (int r = 0; r < sc.rows; ++r)
      if (sc.row(r) == "started") return !sc.altScreen;
    return false;
  })) << s.screen().text();
  s.type("\x03");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return sc.altScreen && sc.contains("The run was interrupted: no further command starts.");
  })) << s.screen().text();
  EXPECT_FALSE(fs::exists(run.root / "c/work/log.txt")) << slurp(run.root / "c/work/log.txt");
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// The fields of /proc/pid/stat after the program's name, its state first;
// empty once the process is gone.
std::string statFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? std::string() : stat.substr(close + 2);
}

bool gone(pid_t pid) {
  std::string fields = statFields(pid);
  return fields.empty() || fields[0] == 'Z' || fields[0] == 'X';
}

pid_t getppidOf(pid_t pid) {
  std::istringstream rest(statFields(pid));
  char state;
  pid_t ppid = 0;
  rest >> state >> ppid;
  return ppid;
}

// r ended by any signal while a command runs: the command ends too, none
// runs on unseen (SIGKILL included, which r cannot catch).
class REndedDuringACommand : public ::testing::TestWithParam<int> {};

TEST_P(REndedDuringACommand, TheCommandEndsWithIt) {
  Session run("101 Y echo $$$$ > pid.txt && exec sleep 30\n");
  PtySession s(run.options());
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("y");
  pid_t command = 0;
  ASSERT_TRUE(s.waitFor([&](const Screen&) {
    command = run.commandPid();
    return command > 0 && !gone(command);
  })) << s.screen().text();
  kill(s.pid(), GetParam());
  EXPECT_TRUE(s.waitUntil([&] { return gone(command); })) << "the command runs on after r ended";
  EXPECT_TRUE(s.waitUntil([&] { return gone(s.pid()); }));
}

INSTANTIATE_TEST_SUITE_P(Signals, REndedDuringACommand, ::testing::Values(SIGTERM, SIGHUP, SIGKILL, SIGUSR1),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// r killed while a command has the terminal: the shell script around r
// reads the next line from it, in the modes r found. The command names
// itself once it has changed the modes, so r dies with them changed.
TEST(CommandSafety, AfterRIsKilledDuringACommandTheShellHasTheTerminal) {
  Session run("101 Y stty raw -echo && echo $$$$ > pid.txt && exec sleep 30\n");
  PtyOptions o = run.options();
  std::string line = "stty -g > '" + run.root / "before" + "'; \"$@\"; read line; stty -g > '" +
                     run.root / "after" + "'; echo \"typed [$line]\"";
  std::vector<std::string> argv = {"bash", "--norc", "--noprofile", "-c", line, "bash"};
  argv.insert(argv.end(), o.argv.begin(), o.argv.end());
  o.argv = argv;
  PtySession s(o);
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("y");
  pid_t command = 0;
  ASSERT_TRUE(s.waitFor([&](const Screen&) {
    command = run.commandPid();
    return command > 0 && !gone(command);
  })) << s.screen().text();
  pid_t r = 0;
  ASSERT_TRUE(s.waitUntil([&] { return (r = getppidOf(command)) > 0; })) << s.screen().text();
  kill(r, SIGKILL);
  EXPECT_TRUE(s.waitUntil([&] { return gone(command); }));
  // The shell says r was killed once it learns of it: the terminal is to
  // be back, in r's modes, before then.
  ASSERT_TRUE(s.waitForText("Killed")) << s.screen().text();
  s.type("hello\r");
  ASSERT_TRUE(s.waitForText("typed [hello]")) << s.screen().text();
  EXPECT_EQ(slurp(run.root / "after"), slurp(run.root / "before"));
}

// The foreground process group of pid's terminal, and pid's own group.
std::pair<pid_t, pid_t> groupsOf(pid_t pid) {
  std::istringstream rest(statFields(pid));
  char state;
  pid_t ppid = 0, group = 0, session = 0, foreground = 0;
  int tty = 0;
  rest >> state >> ppid >> group >> session >> tty >> foreground;
  return {foreground, group};
}

// A command stopped with Ctrl+Z from an interactive shell, and brought back
// with fg: the shell has the terminal meanwhile, the command reads it again
// afterwards, and the filer comes back once the command ends.
TEST(CommandSafety, ACommandStoppedAndContinuedReadsTheTerminalAgain) {
  Session run("101 Y echo $$$$ > pid.txt && read x && echo $$x > got.txt\n");
  PtyOptions o = run.options();
  o.argv = {"bash", "--norc", "--noprofile", "-i"};
  o.env.push_back({"PS1", "$ "});
  o.env.push_back({"R", bin("r")});
  o.env.push_back({"KD", bin("kd")});
  PtySession s(o);
  ASSERT_TRUE(s.waitForText("$ ")) << s.screen().text();
  s.type("\"$R\" \"$KD\"\r");
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("y");
  pid_t command = 0;
  auto reading = [&] {
    command = run.commandPid();
    auto [foreground, group] = groupsOf(command);
    return command > 0 && group == command && foreground == group;
  };
  ASSERT_TRUE(s.waitFor([&](const Screen&) { return reading(); })) << s.screen().text();
  s.type("\x1a");  // Ctrl+Z
  ASSERT_TRUE(s.waitForText("Stopped")) << s.screen().text();
  s.type("fg\r");
  ASSERT_TRUE(s.waitFor([&](const Screen&) { return reading(); })) << s.screen().text();
  pid_t r = getppidOf(command);
  ASSERT_GT(r, 0);
  s.type("abc\r");
  ASSERT_TRUE(s.waitFor([&](const Screen& sc) {
    return sc.altScreen && sc.contains("the Zorva's Filer") && slurp(run.root / "c/work/got.txt") == "abc\n";
  })) << s.screen().text();
  s.type("q");
  // Typed only once r has ended, so nothing is flushed with the filer's
  // last change of the modes.
  ASSERT_TRUE(s.waitUntil([&] { return gone(r); })) << s.screen().text();
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return !sc.altScreen; })) << s.screen().text();
  s.type("echo back-$?\r");
  ASSERT_TRUE(s.waitForText("back-0")) << s.screen().text();
  s.type("exit\r");
  EXPECT_TRUE(s.waitExit());
}

// A command that changes the terminal modes: the shell gets back the modes
// r found, at r's end.
TEST(CommandSafety, TheModesRFoundAreTheShellsAgainAtItsEnd) {
  Session run("101 Y stty raw -echo\n");
  PtyOptions o = run.options();
  std::string line =
      "stty -g > '" + run.root / "before" + "'; \"$@\"; stty -g > '" + run.root / "after" + "'; echo ended";
  std::vector<std::string> argv = {"bash", "--norc", "--noprofile", "-c", line, "bash"};
  argv.insert(argv.end(), o.argv.begin(), o.argv.end());
  o.argv = argv;
  PtySession s(o);
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("y");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return !sc.altScreen; })) << s.screen().text();
  ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
  s.type("q");
  ASSERT_TRUE(s.waitForText("ended")) << s.screen().text();
  EXPECT_EQ(slurp(run.root / "after"), slurp(run.root / "before"));
  EXPECT_FALSE(slurp(run.root / "before").empty());
}

// How a handed-over command ended, when not well, in one line once the
// filer is back.
TEST(CommandSafety, AFailedCommandSaysHowItEnded) {
  struct Case {
    const char* row;
    const char* said;
  };
  for (const Case& c :
       {Case{"101 Y no-such-command-here\n", "exit 127: command not found"}, Case{"101 Y exit 3\n", "exit 3"},
        Case{"101 Y kill -TERM $$$$\n", "ended by SIGTERM"}}) {
    SCOPED_TRACE(c.row);
    Session run(c.row);
    PtySession s(run.options());
    ASSERT_TRUE(run.filerShown(s)) << s.screen().text();
    s.type("y");
    ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return sc.altScreen && sc.contains(c.said); }))
        << s.screen().text();
    s.type("q");
    EXPECT_EQ(s.waitExit(), 0);
  }
}

}  // namespace
}  // namespace kd::test
