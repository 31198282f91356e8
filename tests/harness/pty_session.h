// A program in a pseudo-terminal, read through libvterm: end-to-end tests
// and benchmarks start the real binaries here, type keys as a user does and
// look at the screen the way the terminal would show it.
//
//   kd::test::PtySession s({.argv = {bin("r"), bin("machine_demo")}, .cwd = dir});
//   ASSERT_TRUE(s.waitForText("scan"));
//   s.type("\x1bOP");                          // F1
//   ASSERT_TRUE(s.waitFor([](const Screen& sc) { return sc.contains("3B"); }));
//   EXPECT_EQ(s.waitExit(), 0);
//
// Nothing here sleeps a fixed time: every wait watches the screen (or the
// process) until its condition holds or the time-out passes.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace kd::test {

constexpr int kDefaultTimeoutMs = 20000;

// Colours as the terminal holds them: -1 the default, 0-255 an indexed
// colour, kRgb | 0xRRGGBB a direct colour.
constexpr int kDefaultColor = -1;
constexpr int kRgb = 0x1000000;

struct ScreenCell {
  std::string text;  // UTF-8; empty for the right half of a wide character
  int width = 1;     // 2 for the left half of a wide character
  int fg = kDefaultColor, bg = kDefaultColor;
  bool bold = false, blink = false, reverse = false, underline = false;
};

struct Screen {
  int rows = 0, columns = 0;
  std::vector<ScreenCell> cells;  // row after row
  int cursorRow = 0, cursorCol = 0;
  bool cursorVisible = true;
  bool altScreen = false;  // the alternate screen is shown
  int cursorShape = 1;     // 1 block, 2 underline, 3 bar (libvterm's numbers)
  std::string title;       // the last OSC 2 title

  const ScreenCell& at(int row, int col) const { return cells[std::size_t(row) * columns + col]; }
  std::string row(int r) const;                // a row's text, trailing blanks removed
  std::string text() const;                    // all rows, '\n' after each
  bool contains(std::string_view utf8) const;  // on one row
  // Row and column (in cells) where the text starts on a row, if it is there.
  std::optional<std::pair<int, int>> find(std::string_view utf8) const;
};

struct PtyOptions {
  std::vector<std::string> argv;                         // argv[0] is looked up on PATH when it has no '/'
  std::vector<std::pair<std::string, std::string>> env;  // set for the child
  std::vector<std::string> unsetEnv;                     // removed for the child
  std::string cwd;                                       // empty: the caller's
  int rows = 25, columns = 80;
  std::string term = "xterm-256color";  // empty: TERM unset
};

class PtySession {
 public:
  explicit PtySession(const PtyOptions& options);  // throws std::runtime_error
  ~PtySession();  // a child still running gets SIGHUP, then SIGKILL after 3 s; reaped
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }

  // Types bytes as the keyboard would ("\x1b[A" is Up). Output read
  // meanwhile goes to the screen, so a busy program cannot block us.
  void type(std::string_view bytes);

  // Pumps the program's output into the screen until pred holds.
  bool waitFor(const std::function<bool(const Screen&)>& pred, int timeoutMs = kDefaultTimeoutMs);
  bool waitForText(std::string_view utf8, int timeoutMs = kDefaultTimeoutMs);
  // Waits for a condition off the screen (a process, a file) with the
  // program's output read meanwhile, as a terminal reads it: a program that
  // writes while the test waits never blocks on a full terminal. Goes on
  // waiting after the program ended.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = kDefaultTimeoutMs);
  // No output for quietMs (or the program ended). A helper before reading
  // a screen by hand; never a test's only condition.
  bool waitSettled(int quietMs = 200, int timeoutMs = kDefaultTimeoutMs);

  Screen screen() const;

  // Waits for the program to end and its last output to be on the screen.
  // The exit code, 128 + n for a signal; nullopt on time-out.
  std::optional<int> waitExit(int timeoutMs = kDefaultTimeoutMs);
  bool exited() const { return exitCode_.has_value(); }
  std::optional<int> exitCode() const { return exitCode_; }

  void sendSignal(int sig);
  void resize(int rows, int columns);                      // the terminal and the pty both
  const std::string& output() const { return output_; }    // every byte the program wrote
  std::int64_t peakRssKiB() const { return peakRssKiB_; }  // after exit: ru_maxrss of the child

  struct VTermHandle;  // the emulator; defined in the .cc

 private:
  using Clock = std::chrono::steady_clock;
  // Reads what is there (waiting up to waitMs for it); false when nothing came.
  bool pump(int waitMs);
  void feed(const char* bytes, std::size_t n);
  void reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  VTermHandle* vt_ = nullptr;  // the emulator and what it reported
  bool eof_ = false;
  std::optional<int> exitCode_;
  std::int64_t peakRssKiB_ = 0;
  std::string output_;
  Clock::time_point lastOutput_;
};

// Where the built programs are: KD_BUILD_DIR, else the folder of the test
// binary's parent (the build folder when tests live in build/tests).
std::string buildDir();
std::string bin(const std::string& name);

// The whole of a file; empty when it cannot be read.
std::string fileText(const std::string& path);

// Puts this process on the first of its processors alone, so that what it
// starts from now on runs there too; before gets what it had, to be given
// back with sched_setaffinity. False when either call is refused.
bool PinToOneProcessor(cpu_set_t& before);

// A directory under /tmp that goes away with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// "\e", "\r", "\n", "\t", "\\" and "\xHH" in a key string, as kdpty reads them.
std::string unescapeKeys(std::string_view text);

}  // namespace kd::test
