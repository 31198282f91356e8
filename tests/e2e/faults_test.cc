// The filer and r under faults a user or another program causes: the
// filer killed by signals it cannot catch, r killed under the filer, the
// job stopped and continued from a shell, the shared state shrunk, and
// settings (TERM, ZORVA_*, TMPDIR) that cannot be used. After each abnormal
// end the terminal is checked by its modes (stty -g before and after) and
// by the screen: normal screen, cursor visible, typed keys echo.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

// The processes whose parent is pid, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = fileText(entry.path() / "stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == pid && state != 'Z') found.push_back(std::stoi(name));
  }
  return found;
}

// 'T' for stopped, 'Z' for a zombie, 0 when the process is gone.
char stateOf(pid_t pid) {
  std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The one child of pid, waiting for it to appear; 0 on time-out.
pid_t childOf(PtySession& s, pid_t pid) {
  pid_t child = 0;
  s.waitUntil([&] {
    std::vector<pid_t> c = childrenOf(pid);
    child = c.size() == 1 ? c[0] : 0;
    return child != 0;
  });
  return child;
}

bool ended(pid_t pid) {
  char state = stateOf(pid);
  return state == 0 || state == 'Z' || state == 'X';
}

bool filerShown(const Screen& s) {
  return s.altScreen && s.contains("the Zorva's Filer") && s.contains("files(");
}

bool terminalRestored(const Screen& s) { return !s.altScreen && s.cursorVisible; }

// The cursor bar on the directory sub.
bool cursorOnSub(const Screen& s) {
  auto at = s.find(" sub ");
  return at && s.at(at->first, 2).bg != kDefaultColor && s.at(at->first, 2).bg != 0;
}

// A tree for drive C:, a private TMPDIR (r's private directory is seen
// there), and bash running a script around r and kd.
struct FaultRun {
  TempDir root, tmpdir;
  FaultRun() { fs::create_directories(root / "c/work"); }
  PtyOptions options(std::vector<std::string> argv) {
    PtyOptions o;
    o.argv = std::move(argv);
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")},
             {"SHELL", "/bin/sh"},
             {"TMPDIR", tmpdir.path()},
             {"PS1", "$ "},
             {"R", bin("r")}};
    o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT", "ZORVA_EMS", "ZORVA_MEMORY"};
    return o;
  }
  // bash runs r kd between two stty -g, then reads a line (cooked mode
  // ends it at Enter, raw mode never) and says what it read. Keys are
  // typed only once whoever puts the terminal back has done so: its
  // modes are set with the typed input flushed.
  PtyOptions script() {
    std::string line = "cd '" + root / "c/work" + "'; stty -g > '" + root / "before" +
                       "'; \"$R\"; rc=$?; echo \"ended $rc\"; read line; stty -g > '" + root / "after" +
                       "'; echo \"rc=$rc typed [$line]\"";
    return options({"bash", "--norc", "--noprofile", "-c", line});
  }
  std::size_t entriesInTmpdir() const {
    return std::distance(fs::directory_iterator(tmpdir.path()), fs::directory_iterator());
  }
  std::string modes(const std::string& name) const { return fileText(root / name); }
};

// r under the session's first process (bash), and the filer under r, once
// the filer's screen shows.
struct Job {
  pid_t r = 0, kd = 0;
};

Job filerStarted(PtySession& s) {
  Job job;
  if (!s.waitFor(filerShown)) return job;
  job.r = childOf(s, s.pid());
  job.kd = job.r ? childOf(s, job.r) : 0;
  return job;
}

// Types a line at the restored terminal: it must come back as typed
// (echo) and end at Enter (canonical input, CR to NL).
void expectKeysEcho(PtySession& s, const std::string& expectRc) {
  s.type("hello\r");
  EXPECT_TRUE(s.waitForText("rc=" + expectRc + " typed [hello]")) << s.screen().text();
  Screen screen = s.screen();
  bool echoed = false;
  for (int r = 0; r < screen.rows; ++r)
    if (screen.row(r).ends_with("hello")) echoed = true;
  EXPECT_TRUE(echoed) << screen.text();
}

class FilerKilled : public ::testing::TestWithParam<int> {};

TEST_P(FilerKilled, RPutsTheTerminalBackAndRemovesItsDirectory) {
  int sig = GetParam();
  FaultRun run;
  PtySession s(run.script());
  Job job = filerStarted(s);
  ASSERT_GT(job.kd, 0) << s.screen().text();
  kill(job.kd, sig);
  ASSERT_TRUE(s.waitForText("ended " + std::to_string(128 + sig))) << s.screen().text();
  EXPECT_TRUE(terminalRestored(s.screen())) << s.screen().text();
  expectKeysEcho(s, std::to_string(128 + sig));
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(run.modes("after"), run.modes("before"));
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

INSTANTIATE_TEST_SUITE_P(UncaughtSignals, FilerKilled, ::testing::Values(SIGKILL, SIGUSR1, SIGPIPE, SIGALRM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// The filer killed in the middle of copying a large file: no file of the
// destination's name is left, whole or cut. An ending it can catch takes
// the work file with it too; one it cannot (SIGKILL) leaves at most that.
// Killed is kd, or r under it (the filer then ends itself).
struct MidCopyKill {
  int sig;
  bool companion;
};

class KilledMidCopy : public ::testing::TestWithParam<MidCopyKill> {};

constexpr std::uintmax_t kMidCopyBytes = std::uintmax_t(200) << 20;

// One run: the filer copies BIG.BIN and is killed once it writes into the
// destination. Sets lateKill when the copy ended before the kill reached
// it (a fast disk, a test not scheduled in time): that run shows nothing.
void KillMidCopy(const MidCopyKill& param, bool& lateKill) {
  lateKill = false;
  int sig = param.sig;
  FaultRun run;
  fs::create_directories(run.root / "c/src");
  fs::create_directories(run.root / "c/dst");
  {
    std::ofstream big(run.root / "c/src/BIG.BIN", std::ios::binary);
    std::string block(1 << 20, 'b');
    for (std::uintmax_t i = 0; i < (kMidCopyBytes >> 20); ++i)
      big.write(block.data(), std::streamsize(block.size()));
  }
  // The shipped bindings, with the smallest copy buffer: the copy takes a
  // while, checking its keys after every block.
  std::ofstream(run.root / "KD.DEF") << fileText(fs::path(bin("kd")).parent_path() / "KD.DEF")
                                     << "714 512\r\n";
  PtyOptions o = run.options({bin("r"), bin("kd"), "C:\\SRC", "C:\\DST"});
  o.env.push_back({"KDDEF", run.root / "KD.DEF"});
  o.unsetEnv.erase(std::remove(o.unsetEnv.begin(), o.unsetEnv.end(), "KDDEF"), o.unsetEnv.end());
  PtySession s(o);
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return filerShown(sc) && sc.contains("BIG"); }))
      << s.screen().text();
  pid_t kd = childOf(s, s.pid());
  ASSERT_GT(kd, 0);
  s.type("a");
  s.type("c");
  // The filer has a file open in the destination directory, named or not
  // (a new file is written without a name), with data in it.
  const std::string dst = fs::canonical(run.root / "c/dst").string() + "/";
  auto writing = [&] {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(kd) + "/fd", ec)) {
      std::string target = fs::read_symlink(e.path(), ec).string();
      struct stat st {};
      if (!ec && target.starts_with(dst) && stat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          st.st_size > 0)
        return true;
    }
    return false;
  };
  auto fullSize = [&] {
    std::error_code ec;
    return fs::file_size(run.root / "c/dst/BIG.BIN", ec) == kMidCopyBytes && !ec;
  };
  // Every byte there, not only the size a file given its length first
  // would show.
  auto copiedWhole = [&] {
    if (!fullSize()) return false;
    std::ifstream in(run.root / "c/dst/BIG.BIN", std::ios::binary);
    std::string block(1 << 20, '\0');
    while (in.read(block.data(), std::streamsize(block.size())))
      if (block.find_first_not_of('b') != std::string::npos) return false;
    return in.gcount() == 0;
  };
  auto openFiles = [&] {
    std::string names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(kd) + "/fd", ec))
      names += fs::read_symlink(e.path(), ec).string() + "\n";
    return names;
  };
  ASSERT_TRUE(s.waitUntil([&] { return writing() || fullSize(); })) << s.screen().text() << openFiles();
  kill(param.companion ? s.pid() : kd, sig);
  ASSERT_TRUE(s.waitUntil([&] { return ended(kd); }));
  s.waitExit();
  // A whole copy under its name is what a kill after the last block
  // leaves; only a part of one would be a fault.
  if (copiedWhole()) {
    lateKill = true;
    return;
  }
  EXPECT_FALSE(fs::exists(run.root / "c/dst/BIG.BIN"));
  EXPECT_FALSE(fs::exists(run.root / "c/dst/big.bin"));
  std::size_t left = std::distance(fs::directory_iterator(run.root / "c/dst"), fs::directory_iterator());
  bool caught = sig != SIGKILL || param.companion;  // kd ends itself when r is gone
  EXPECT_EQ(left, caught ? 0u : left) << "a work file stays after an ending that can be caught";
  EXPECT_LE(left, 1u);
}

TEST_P(KilledMidCopy, LeavesNoFileOfTheDestinationsName) {
  // On a loaded machine the copy can end between two looks of the test:
  // such a run is tried again, and one run at least must be killed midway.
  bool lateKill = true;
  for (int attempt = 0; attempt < 5 && lateKill && !HasFatalFailure(); ++attempt)
    KillMidCopy(GetParam(), lateKill);
  EXPECT_FALSE(lateKill) << "every copy ended before the kill reached it";
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledMidCopy,
                         ::testing::Values(MidCopyKill{SIGTERM, false}, MidCopyKill{SIGHUP, false},
                                           MidCopyKill{SIGINT, false}, MidCopyKill{SIGQUIT, false},
                                           MidCopyKill{SIGUSR1, false}, MidCopyKill{SIGPIPE, false},
                                           MidCopyKill{SIGKILL, false}, MidCopyKill{SIGTERM, true},
                                           MidCopyKill{SIGHUP, true}, MidCopyKill{SIGKILL, true}),
                         [](const auto& info) {
                           return std::string(info.param.companion ? "R" : "Kd") +
                                  sigabbrev_np(info.param.sig);
                         });

TEST(CompanionKilled, TheFilerEndsThroughItsExitProcedureAtOnce) {
  FaultRun run;
  PtySession s(run.script());
  Job job = filerStarted(s);
  ASSERT_GT(job.kd, 0) << s.screen().text();
  kill(job.r, SIGKILL);
  EXPECT_TRUE(s.waitUntil([&] { return ended(job.kd); })) << "the filer still runs";
  ASSERT_TRUE(s.waitFor(terminalRestored)) << s.screen().text();
  EXPECT_TRUE(s.screen().contains("The terminal or the companion r is gone.")) << s.screen().text();
  expectKeysEcho(s, "137");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_EQ(run.modes("after"), run.modes("before"));
}

// An interactive bash with job control: the job is stopped with kill
// -TSTP (the filer alone, or the whole job) and brought back with fg.
class JobControl : public ::testing::TestWithParam<bool> {};

TEST_P(JobControl, TheShellGetsTheTerminalAndFgRedrawsTheFiler) {
  bool wholeJob = GetParam();
  FaultRun run;
  PtySession s(run.options({"bash", "--norc", "--noprofile", "-i"}));
  ASSERT_TRUE(s.waitForText("$ ")) << s.screen().text();
  s.type("stty -g > ../../before; \"$R\"\r");
  auto [r, kd] = filerStarted(s);
  ASSERT_GT(kd, 0) << s.screen().text();
  kill(wholeJob ? -r : kd, SIGTSTP);
  ASSERT_TRUE(s.waitForText("Stopped")) << s.screen().text();
  EXPECT_TRUE(terminalRestored(s.screen())) << s.screen().text();
  EXPECT_EQ(stateOf(kd), 'T');
  s.type("stty -g > ../../during; fg\r");
  ASSERT_TRUE(s.waitFor(filerShown)) << s.screen().text();
  EXPECT_TRUE(s.waitUntil([&] { return stateOf(kd) != 'T' && stateOf(r) != 'T'; }));
  s.type("q");
  // Typed only once the job has ended, so nothing is flushed with the
  // filer's last change of the modes.
  EXPECT_TRUE(s.waitUntil([&] { return ended(kd) && ended(r); }));
  ASSERT_TRUE(s.waitFor(terminalRestored)) << s.screen().text();
  s.type("stty -g > ../../after; echo back-$?\r");
  ASSERT_TRUE(s.waitForText("back-0")) << s.screen().text();
  EXPECT_EQ(run.modes("during"), run.modes("before"));
  EXPECT_EQ(run.modes("after"), run.modes("before"));
  s.type("exit\r");
  EXPECT_TRUE(s.waitExit());
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Stops, JobControl, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TheWholeJob" : "TheFilerAlone"; });

// Any stop, caught or not, of r, of the filer or of the whole job, then fg:
// the filer is back at once, redrawn and in raw mode (a key needs no Enter).
struct StopCase {
  int sig;
  enum Target { R, Filer, Job } target;
};

class AnyStop : public ::testing::TestWithParam<StopCase> {};

std::string StopName(const ::testing::TestParamInfo<StopCase>& info) {
  static const char* const who[] = {"OfR", "OfTheFiler", "OfTheJob"};
  return std::string(info.param.sig == SIGSTOP ? "Stop" : "Tstp") + who[info.param.target];
}

TEST_P(AnyStop, FgBringsTheFilerBackRedrawnAndRaw) {
  StopCase c = GetParam();
  FaultRun run;
  fs::create_directories(run.root / "c/work/sub");
  PtySession s(run.options({"bash", "--norc", "--noprofile", "-i"}));
  ASSERT_TRUE(s.waitForText("$ ")) << s.screen().text();
  s.type("\"$R\"\r");
  auto [r, kd] = filerStarted(s);
  ASSERT_GT(kd, 0) << s.screen().text();
  kill(c.target == StopCase::R ? r : c.target == StopCase::Filer ? kd : -r, c.sig);
  ASSERT_TRUE(s.waitForText("Stopped")) << s.screen().text();
  // Only a stop that reaches the filer as one it can catch lets it put the
  // terminal back first.
  if (c.sig == SIGTSTP || c.target == StopCase::Filer) {
    ASSERT_TRUE(s.waitFor(terminalRestored)) << s.screen().text();
  }
  s.type("fg\r");
  ASSERT_TRUE(s.waitFor(filerShown)) << s.screen().text();
  EXPECT_TRUE(s.waitUntil([&] { return stateOf(kd) != 'T' && stateOf(r) != 'T'; }));
  s.type("\x1b[B");  // the cursor moves onto sub without an Enter
  ASSERT_TRUE(s.waitFor(cursorOnSub)) << s.screen().text();
  s.type("q");
  EXPECT_TRUE(s.waitUntil([&] { return ended(kd) && ended(r); }));
  s.type("exit\r");
  EXPECT_TRUE(s.waitExit());
}

INSTANTIATE_TEST_SUITE_P(Stops, AnyStop,
                         ::testing::Values(StopCase{SIGSTOP, StopCase::R}, StopCase{SIGSTOP, StopCase::Filer},
                                           StopCase{SIGSTOP, StopCase::Job}, StopCase{SIGTSTP, StopCase::R}),
                         StopName);

// Whether pid waits in a write() now.
bool inWrite(pid_t pid) {
  std::string call = fileText("/proc/" + std::to_string(pid) + "/syscall");
  return call.rfind(std::to_string(SYS_write) + " ", 0) == 0;
}

// The filer stopped alone, and a stop of r that comes while r puts the
// terminal back for it (its write held by a terminal that reads nothing
// for a while): one fg brings the filer back, redrawn and raw, and the
// job does not stop again.
TEST(StopOfRWhileItPutsTheTerminalBack, OneFgBringsTheFilerBack) {
  FaultRun run;
  fs::create_directories(run.root / "c/work/sub");
  PtySession s(run.options({"bash", "--norc", "--noprofile", "-i"}));
  ASSERT_TRUE(s.waitForText("$ ")) << s.screen().text();
  s.type("\"$R\"\r");
  auto [r, kd] = filerStarted(s);
  ASSERT_GT(kd, 0) << s.screen().text();
  // Nothing here reads the terminal until r waits in its write.
  int out = open(("/proc/" + std::to_string(kd) + "/fd/1").c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
  ASSERT_GE(out, 0);
  // Full once the kernel, having moved what it holds on to the reading
  // side, takes nothing more three times in a row.
  const std::string blanks(256, ' ');
  for (int refused = 0, round = 0; refused < 3 && round < 1000; ++round) {
    ssize_t taken = 0, n;
    while ((n = write(out, blanks.data(), blanks.size())) > 0) taken += n;
    refused = taken == 0 ? refused + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(out);
  kill(kd, SIGSTOP);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDefaultTimeoutMs);
  while (!inWrite(r) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(inWrite(r));
  kill(r, SIGSTOP);
  ASSERT_TRUE(s.waitForText("Stopped")) << s.screen().text();
  s.type("fg\r");
  ASSERT_TRUE(s.waitFor(filerShown)) << s.screen().text();
  s.type("\x1b[B");  // the cursor moves onto sub without an Enter
  ASSERT_TRUE(s.waitFor(cursorOnSub)) << s.screen().text();
  s.type("q");
  EXPECT_TRUE(s.waitUntil([&] { return ended(kd) && ended(r); })) << s.screen().text();
  std::size_t stops = 0;
  for (std::size_t at = s.output().find("Stopped"); at != std::string::npos;
       at = s.output().find("Stopped", at + 1))
    ++stops;
  EXPECT_EQ(stops, 1u) << s.screen().text();
  s.type("exit\r");
  EXPECT_TRUE(s.waitExit());
}

// What ZORVA_RESIDENT names in the filer's environment, as a path this
// process can reach. A filer that r runs from its own pages (no program
// started anew) shows r's environment there: its state block is the
// memory file it holds open.
std::string statePathOf(pid_t kd) {
  std::string environ = fileText("/proc/" + std::to_string(kd) + "/environ");
  std::string key = std::string("ZORVA_RESIDENT") + "=";
  std::size_t at = environ.find(key);
  if (at == std::string::npos) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(kd) + "/fd", ec))
      if (fs::read_symlink(e.path(), ec).string().rfind("/memfd:zorva-state", 0) == 0) return e.path();
    return {};
  }
  std::string value = environ.substr(at + key.size(), environ.find('\0', at) - at - key.size());
  if (value.rfind("/dev/fd/", 0) == 0) return "/proc/" + std::to_string(kd) + "/fd/" + value.substr(8);
  return value;
}

TEST(SharedState, ShrinkingItNeverCrashesTheFilerOrR) {
  FaultRun run;
  PtySession s(run.options({bin("r"), bin("kd")}));
  ASSERT_TRUE(s.waitFor(filerShown)) << s.screen().text();
  pid_t kd = childOf(s, s.pid());
  ASSERT_GT(kd, 0);
  std::string state = statePathOf(kd);
  ASSERT_FALSE(state.empty());
  (void)truncate(state.c_str(), 0);
  EXPECT_GE(fs::file_size(state), 4732u) << "the state shrank";
  s.type("\x1b[B");
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_TRUE(terminalRestored(s.screen())) << s.screen().text();
  EXPECT_EQ(run.entriesInTmpdir(), 0u);
}

// Settings the filer cannot work with: a clear line naming what is wrong,
// exit code 1, and not one escape sequence sent before it.
struct BadSetting {
  std::string variable, value, said;
};

void expectRefused(PtySession& s, const std::string& said) {
  EXPECT_EQ(s.waitExit(), 1) << s.screen().text();
  EXPECT_NE(s.output().find(said), std::string::npos) << s.output();
  EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << s.output();
}

TEST(BadSettings, TheTerminalTypeMustMoveTheCursor) {
  for (std::string term : {"dumb", "", "no-such-terminal"}) {
    FaultRun run;
    PtyOptions o = run.options({bin("r"), bin("kd")});
    o.term = term;
    PtySession s(o);
    std::string said = term == "dumb" ? "\"dumb\" cannot move the cursor"
                       : term.empty() ? "TERM is not set"
                                      : "\"no-such-terminal\" is unknown";
    expectRefused(s, said);
  }
}

TEST(BadSettings, EachUnusableValueIsNamedBeforeTheScreenIsTaken) {
  FaultRun run;
  std::ofstream(run.root / "afile") << "x";
  std::vector<BadSetting> cases = {
      {"ZORVA_DRIVES", "C=", "ZORVA_DRIVES entry \"C=\": no directory"},
      {"ZORVA_DRIVES", "CC=/", "ZORVA_DRIVES entry \"CC=/\": a drive is one letter"},
      {"ZORVA_DRIVES", "1=/tmp", "ZORVA_DRIVES entry \"1=/tmp\": a drive is one letter"},
      {"ZORVA_DRIVES", "C=relative/dir", "\"C=relative/dir\": the directory must be an absolute"},
      {"ZORVA_DRIVES", "C=" + run.root / "afile", "afile\": it is not a directory"},
      {"ZORVA_DRIVES", "C=" + run.root / "missing", "missing\": the directory cannot be used"},
      {"ZORVA_DRIVES", "C=/,C=/tmp", "\"C=/tmp\": the drive is mapped twice"},
      {"ZORVA_MEMORY", "12abc", "ZORVA_MEMORY=12abc is not a whole number from 1 to 636"},
      {"ZORVA_MEMORY", "-5", "ZORVA_MEMORY=-5 is not a whole number"},
      {"ZORVA_MEMORY", "abc", "ZORVA_MEMORY=abc is not a whole number"},
      {"ZORVA_MEMORY", "700", "ZORVA_MEMORY=700 is not a whole number"},
      {"ZORVA_MEMORY", "12345678901234567890", "ZORVA_MEMORY=12345678901234567890 is not"},
      {"ZORVA_EMS", "12abc", "ZORVA_EMS=12abc is not a whole number from 0 to 2048"},
      {"ZORVA_EMS", "-5", "ZORVA_EMS=-5 is not a whole number"},
      {"ZORVA_EMS", "12345678901234567890", "ZORVA_EMS=12345678901234567890 is not"},
  };
  for (const BadSetting& c : cases) {
    PtyOptions o = run.options({bin("r"), bin("kd")});
    o.env.push_back({c.variable, c.value});
    PtySession s(o);
    expectRefused(s, "kd: " + c.variable);
    expectRefused(s, c.said);
  }
}

TEST(BadSettings, AnUnusableTmpdirIsNamedByR) {
  FaultRun run;
  std::ofstream(run.root / "afile") << "x";
  for (std::string tmpdir : {run.root / "missing", run.root / "afile"}) {
    PtyOptions o = run.options({bin("r"), bin("kd")});
    o.env.push_back({"TMPDIR", tmpdir});
    PtySession s(o);
    expectRefused(s, "r: cannot make a private directory in " + tmpdir);
  }
}

}  // namespace
}  // namespace kd::test
