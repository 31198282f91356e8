/*
 * Runs a program as the child of a pseudo-terminal and keeps a libvterm screen of what it writes.
 * pump() is the one place that reads the master: it passes bytes to feed(), which stores them raw
 * and gives them to the emulator, and otherwise it sets eof_ or lets reap() collect the exit
 * status. The wait functions and type() move output along only by calling pump(), so the screen
 * stands still between calls. screen() copies the emulator's state into a plain Screen that tests
 * can keep and search. The end of output and the end of the child are tracked apart, in eof_ and
 * exitCode_, because either can come first.
 */
#include "harness/pty_session.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include "base/text.h"

namespace kd::test {

namespace {

// The default mark is separate from the kind of colour, so it is asked for before indexed or RGB.
// kRgb sets bit 24, which keeps direct colours apart from indexes: red 255, green 128, blue 0
// gives 0x1FF8000, and direct black is 0x1000000, not index 0.
int colorOf(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return kDefaultColor;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return kRgb | (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

}  // namespace

// ---- Screen -----------------------------------------------------------

std::string Screen::row(int r) const {
  std::string s;
  for (int c = 0; c < columns; ++c) s += at(r, c).text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Screen::text() const {
  std::string s;
  for (int r = 0; r < rows; ++r) s += row(r) + "\n";
  return s;
}

bool Screen::contains(std::string_view utf8) const { return find(utf8).has_value(); }

std::optional<std::pair<int, int>> Screen::find(std::string_view utf8) const {
  for (int r = 0; r < rows; ++r) {
    std::string line;
    std::vector<int> columnAt;  // byte offset in line -> cell column
    for (int c = 0; c < columns; ++c) {
      // One entry per byte, so a byte position found in line leads back to its cell. With "é" in
      // cell 0 and "x" in cell 1, columnAt is {0, 0, 1}: "x" is found at byte 2, which is column
      // 1.
      for (std::size_t i = 0; i < at(r, c).text.size(); ++i) columnAt.push_back(c);
      line += at(r, c).text;
    }
    std::size_t pos = line.find(utf8);
    if (pos != std::string::npos) return std::make_pair(r, columnAt[pos]);
  }
  return std::nullopt;
}

// ---- the emulator ----------------------------------------------------

struct PtySession::VTermHandle {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  // The same descriptor as PtySession's master_, held here because onOutput gets only this handle;
  // PtySession closes it.
  int master = -1;
  bool cursorVisible = true, altScreen = false;
  int cursorShape = 1;
  std::string title;
};

namespace {

int onTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* h = static_cast<PtySession::VTermHandle*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) h->cursorVisible = value->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) h->altScreen = value->boolean;
  if (prop == VTERM_PROP_CURSORSHAPE) h->cursorShape = value->number;
  if (prop == VTERM_PROP_TITLE && value->string) h->title = value->string;
  return 1;
}

// The terminal's answers to the program's queries (device attributes,
// cursor position) go back to the program, as a real terminal sends them.
void onOutput(const char* bytes, std::size_t len, void* user) {
  int fd = static_cast<PtySession::VTermHandle*>(user)->master;
  while (len > 0) {
    ssize_t n = write(fd, bytes, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= std::size_t(n);
  }
}

// The slots go by position, and the fourth is the one for terminal properties. Cells and cursor
// need no callback, since screen() asks libvterm for them when they are wanted.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, onTermProp, nullptr, nullptr, nullptr, nullptr,
};

// What the programs find of the machine they run on is the test's own: a
// UTF-8 locale as the emulator reads UTF-8, and no KD.DEF of the user's
// (the configuration directory names no directory). A test's env and
// unsetEnv come after.
void testEnvironment() {
  // LC_ALL and LC_CTYPE take precedence over LANG, so the LANG set below would have no effect on
  // the character set while they stood.
  unsetenv("LC_ALL");
  unsetenv("LC_CTYPE");
  unsetenv("NO_COLOR");
  setenv("LANG", "C.UTF-8", 1);
  setenv("XDG_CONFIG_HOME", "/nonexistent/kd-test-config", 1);
}

// Runs in the forked child and must not return into the test's code. It leaves by _exit, so the
// test's exit handlers and buffered output are not run a second time; 126 and 127 then reach the
// test as the exit code.
[[noreturn]] void execChild(const PtyOptions& o) {
  testEnvironment();
  // Removal comes before the settings, so a name in both unsetEnv and env ends up set, and an env
  // entry for TERM wins over term.
  for (const std::string& name : o.unsetEnv) unsetenv(name.c_str());
  if (o.term.empty())
    unsetenv("TERM");
  else
    setenv("TERM", o.term.c_str(), 1);
  for (const auto& [name, value] : o.env) setenv(name.c_str(), value.c_str(), 1);
  if (!o.cwd.empty() && chdir(o.cwd.c_str()) != 0) _exit(126);
  // Ignored signals and the blocked mask survive exec, so the program would otherwise inherit
  // whatever the test runner had set.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  std::vector<char*> argv;
  for (const std::string& a : o.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

// ---- PtySession ---------------------------------------------------------

PtySession::PtySession(const PtyOptions& o) {
  if (o.argv.empty()) throw std::runtime_error("PtySession: no program");
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(o.rows);
  ws.ws_col = static_cast<unsigned short>(o.columns);
  // The size goes in with the fork, so the program finds the right rows and columns at its first
  // query.
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) execChild(o);
  // Non-blocking, so that type() gets EAGAIN on a full terminal and can read output instead of
  // hanging.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Without this, a program started later would inherit the master and hold this terminal open
  // after the session closed it.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  vt_ = new VTermHandle;
  vt_->master = master_;
  vt_->vt = vterm_new(o.rows, o.columns);
  vterm_set_utf8(vt_->vt, 1);
  vterm_output_set_callback(vt_->vt, onOutput, vt_);
  vt_->screen = vterm_obtain_screen(vt_->vt);
  vterm_screen_set_callbacks(vt_->screen, &kCallbacks, vt_);
  vterm_screen_enable_altscreen(vt_->screen, 1);
  vterm_screen_reset(vt_->screen, 1);
  lastOutput_ = Clock::now();
}

// A program still running sees its terminal hang up, as when a terminal
// window closes, so it can clean up (r removes its state file); one that
// does not end after that is killed.
PtySession::~PtySession() {
  // pump() both reads and reaps, so a child that writes while cleaning up is not stuck on a full
  // terminal. After SIGKILL the blocking reap leaves no zombie; it returns at once when the exit
  // code is already known.
  if (!exitCode_ && pid_ > 0) {
    kill(pid_, SIGHUP);
    auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!exitCode_ && Clock::now() < deadline) pump(20);
    if (!exitCode_) kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  if (vt_) {
    vterm_free(vt_->vt);
    delete vt_;
  }
}

void PtySession::feed(const char* bytes, std::size_t n) {
  output_.append(bytes, n);
  // The callbacks run inside this call: answers to queries are written back and properties updated
  // before feed() returns.
  vterm_input_write(vt_->vt, bytes, n);
  lastOutput_ = Clock::now();
}

// EIO from the master means every holder of the slave has closed it.
bool PtySession::pump(int waitMs) {
  if (eof_) {
    reap(false);
    // With the master at its end there is nothing left to poll, so this sleeps at most 10 ms to
    // keep the callers' loops from spinning until the child can be reaped.
    if (!exitCode_ && waitMs > 0) {
      pollfd none{};
      poll(&none, 0, std::min(waitMs, 10));
    }
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0) {
    reap(false);
    return false;
  }
  char buf[65536];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    feed(buf, std::size_t(n));
    return true;
  }
  if (n == 0 || (errno != EAGAIN && errno != EINTR)) eof_ = true;
  reap(false);
  return false;
}

void PtySession::reap(bool block) {
  // A pid that has been waited for may be given to another process, so it is never waited for
  // twice.
  if (exitCode_ || pid_ <= 0) return;
  int status = 0;
  rusage usage{};
  // wait4 rather than waitpid, because it also reports this one child's resource usage.
  pid_t got = wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
  if (got != pid_) return;
  // Follows the shell: a child killed by signal 9 gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  peakRssKiB_ = usage.ru_maxrss;
}

void PtySession::type(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(std::size_t(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    // The program may be blocked writing its own output and so not reading keys; taking some of it
    // lets both sides go on.
    pump(10);
  }
}

bool PtySession::waitFor(const std::function<bool(const Screen&)>& pred, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // All pending output is taken in before pred looks, and pred is asked before the clock, so
    // even a time-out of 0 gives one full check.
    while (pump(0)) {}
    if (pred(screen())) return true;
    if (Clock::now() >= deadline) return false;
    if (eof_ && exitCode_) return pred(screen());
    pump(50);
  }
}

bool PtySession::waitForText(std::string_view utf8, int timeoutMs) {
  return waitFor([&](const Screen& s) { return s.contains(utf8); }, timeoutMs);
}

bool PtySession::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    while (pump(0)) {}
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    pump(20);
  }
}

bool PtySession::waitSettled(int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline) {
    // Waits in slices of about a quarter of the quiet time, 51 ms for 200. lastOutput_ is not
    // reset here, so quiet from before the call counts.
    pump(quietMs / 4 + 1);
    if (eof_ || Clock::now() - lastOutput_ >= std::chrono::milliseconds(quietMs)) return true;
  }
  return false;
}

std::optional<int> PtySession::waitExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The exit code alone is not enough: the child's last output may still be unread in the
  // terminal.
  while (!(exitCode_ && eof_)) {
    if (Clock::now() >= deadline) return exitCode_;
    pump(50);
    // A grandchild may hold the slave open after our child ended: read what
    // is there and stop at the first quiet moment.
    if (exitCode_ && !eof_) {
      while (pump(20)) {}
      break;
    }
  }
  return exitCode_;
}

Screen PtySession::screen() const {
  Screen s;
  vterm_get_size(vt_->vt, &s.rows, &s.columns);
  s.cells.resize(std::size_t(s.rows) * s.columns);
  for (int r = 0; r < s.rows; ++r)
    for (int c = 0; c < s.columns; ++c) {
      VTermScreenCell vc;
      vterm_screen_get_cell(vt_->screen, VTermPos{r, c}, &vc);
      ScreenCell& cell = s.cells[std::size_t(r) * s.columns + c];
      // The right half of a wide character holds no character of its own
      // (libvterm marks it with (uint32_t)-1).
      bool rightHalf = c > 0 && s.cells[std::size_t(r) * s.columns + c - 1].width == 2;
      for (int i = 0; !rightHalf && i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i)
        if (vc.chars[i] != std::uint32_t(-1)) AppendUtf8(cell.text, char32_t(vc.chars[i]));
      // A blank cell becomes a space so that texts with gaps can be found; the right half of a
      // wide character stays empty, or a false space would follow it.
      if (cell.text.empty() && !rightHalf) cell.text = " ";
      cell.width = vc.width;
      cell.fg = colorOf(vc.fg, true);
      cell.bg = colorOf(vc.bg, false);
      cell.bold = vc.attrs.bold;
      cell.blink = vc.attrs.blink;
      cell.reverse = vc.attrs.reverse;
      cell.underline = vc.attrs.underline;
    }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_->vt), &pos);
  s.cursorRow = pos.row;
  s.cursorCol = pos.col;
  s.cursorVisible = vt_->cursorVisible;
  s.altScreen = vt_->altScreen;
  s.cursorShape = vt_->cursorShape;
  s.title = vt_->title;
  return s;
}

void PtySession::sendSignal(int sig) {
  if (pid_ > 0 && !exitCode_) kill(pid_, sig);
}

void PtySession::resize(int rows, int columns) {
  // The emulator changes first, so what the program redraws on the SIGWINCH from the ioctl is read
  // at the new size.
  vterm_set_size(vt_->vt, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &ws);
}

// ---- helpers -----------------------------------------------------------

std::string buildDir() {
  if (const char* dir = getenv("KD_BUILD_DIR"); dir && *dir) return dir;
  std::error_code ec;
  // Two levels up from the binary: /b/tests/e2e gives /b.
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? "." : self.parent_path().parent_path().string();
}

std::string bin(const std::string& name) { return buildDir() + "/" + name; }

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool PinToOneProcessor(cpu_set_t& before) {
  if (sched_getaffinity(0, sizeof before, &before) != 0) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  // Picks from the processors already allowed, since processor 0 may not be among them.
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &one);
      break;
    }
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

TempDir::TempDir() {
  std::string tmpl = "/tmp/kd-e2e-XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl then holds the real name.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// An unknown escape yields its second character, which is also how "\\" gives one backslash; a
// lone backslash at the end is kept.
std::string unescapeKeys(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\\' || i + 1 == t.size()) {
      out += t[i];
      continue;
    }
    char c = t[++i];
    if (c == 'e')
      out += '\x1b';
    else if (c == 'r')
      out += '\r';
    else if (c == 'n')
      out += '\n';
    else if (c == 't')
      out += '\t';
    else if (c == 'x' && i + 2 < t.size()) {
      // Two hex digits make one byte: "\x1b[A" becomes Esc, "[" and "A". The check above needs
      // both characters present, otherwise the "x" is taken as itself.
      out += char(std::stoi(std::string(t.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

}  // namespace kd::test
