#include "machine/term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <cstring>

namespace kd {
namespace {

// Kitty keyboard protocol: disambiguate, event types, alternate keys, all
// keys as escapes, associated text (1+2+4+8+16). Pushed and popped, so the
// shell's own flags come back.
constexpr const char* kKittyPush = "\x1b[>31u";
constexpr const char* kKittyPop = "\x1b[<u";
constexpr const char* kOtherKeysOn = "\x1b[>4;2m";
constexpr const char* kOtherKeysOff = "\x1b[>4m";

// What a signal handler needs to put the terminal back. A signal can come
// at any moment, so this is the one piece of process-wide state: two
// buffers, the one in use named by an atomic index, written outside
// handlers only.
struct RestoreState {
  int fd = -1;
  termios saved{};
  char reset[2][512] = {};
  std::size_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
  volatile sig_atomic_t active = 0;  // the terminal is in program mode
  volatile sig_atomic_t childRunning = 0;
  volatile sig_atomic_t resized = 0;
  int wake[2] = {-1, -1};
  bool handlersInstalled = false;
};
RestoreState g;

void writeAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (w <= 0) return;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: write(), tcsetattr() and plain reads only.
void restoreNow() {
  if (!g.active) return;
  g.active = 0;
  int i = g.current;
  writeAll(g.fd, g.reset[i], g.length[i]);
  tcsetattr(g.fd, TCSAFLUSH, &g.saved);
}

void onEndingSignal(int sig) {
  if (sig == SIGINT && g.childRunning) return;  // the command's to take
  int savedErrno = errno;
  restoreNow();
  signal(sig, SIG_DFL);
  raise(sig);
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  g.resized = 1;
  if (g.wake[1] >= 0) {
    char c = 'w';
    [[maybe_unused]] ssize_t n = ::write(g.wake[1], &c, 1);
  }
  errno = savedErrno;
}

void atExit() { restoreNow(); }

void installHandlers() {
  if (g.handlersInstalled) return;
  g.handlersInstalled = true;
  if (pipe(g.wake) == 0) {
    for (int fd : g.wake) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onEndingSignal;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    sigaction(sig, &sa, nullptr);
  sa.sa_handler = onResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  std::atexit(atExit);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open() {
  const char* termEnv = std::getenv("TERM");
  std::string term = termEnv ? termEnv : "";
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
    return std::unique_ptr<Terminal>(new Terminal(STDIN_FILENO, STDOUT_FILENO, unique_fd(), term));
  unique_fd fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!fd) return nullptr;
  int tty = fd.get();
  return std::unique_ptr<Terminal>(new Terminal(tty, tty, std::move(fd), term));
}

Terminal::Terminal(int in, int out, unique_fd owned, std::string term)
    : in_(in), out_(out), owned_(std::move(owned)), term_(std::move(term)),
      strings_(TerminfoStrings::load(term_, out)), flavor_(terminalFlavorFor(term_)) {
  tcgetattr(in_, &saved_);
  installHandlers();
}

Terminal::~Terminal() {
  leaveProgramMode();
}

Terminal::Size Terminal::size() const {
  Size s;
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    s.rows = ws.ws_row;
    s.columns = ws.ws_col;
  }
  return s;
}

bool Terminal::takeResize() {
  char drain[64];
  while (g.wake[0] >= 0 && ::read(g.wake[0], drain, sizeof drain) > 0) {
  }
  if (!g.resized) return false;
  g.resized = 0;
  return true;
}

int Terminal::wakeFd() const { return g.wake[0]; }

void Terminal::write(std::string_view bytes) { writeAll(out_, bytes.data(), bytes.size()); }

std::string Terminal::keyModesOn() const {
  std::string s = strings_.keypadOn;
  if (strings_.keyProtocols) s = s + kOtherKeysOn + kKittyPush;
  return s;
}

std::string Terminal::keyModesOff() const {
  std::string s;
  if (strings_.keyProtocols) s = s + kKittyPop + kOtherKeysOff;
  return s + strings_.keypadOff;
}

// Raw input, but output processing stays on: the renderer never sends a
// line feed, and what DOS writes to the normal screen keeps its line ends.
void Terminal::enterProgramMode() {
  if (programMode_) return;
  termios raw = saved_;
  raw.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK);
  raw.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSAFLUSH, &raw);
  write(keyModesOn());
  programMode_ = true;
  updateReset();
}

void Terminal::leaveProgramMode() {
  if (!programMode_) return;
  leaveAltScreen();
  std::string s = "\x1b[0m";
  if (paletteChanged_) s += "\x1b]104;0\x07";
  paletteChanged_ = false;
  s += strings_.defaultCursor + strings_.showCursor + keyModesOff();
  write(s);
  tcsetattr(in_, TCSAFLUSH, &saved_);
  programMode_ = false;
  updateReset();
}

// The kitty protocol keeps one flag stack a screen, so each screen gets
// its own push and pop.
void Terminal::enterAltScreen() {
  if (altScreen_ || !programMode_) return;
  std::string s = strings_.enterAltScreen;
  if (strings_.keyProtocols) s += kKittyPush;
  write(s);
  altScreen_ = true;
  updateReset();
}

void Terminal::leaveAltScreen() {
  if (!altScreen_) return;
  std::string s = "\x1b[0m";
  if (strings_.keyProtocols) s += kKittyPop;
  write(s + strings_.leaveAltScreen);
  altScreen_ = false;
  updateReset();
}

void Terminal::setChildRunning(bool running) { g.childRunning = running ? 1 : 0; }

std::string Terminal::resetString() const {
  std::string s = "\x1b[0m";
  if (altScreen_) {
    if (strings_.keyProtocols) s += kKittyPop;
    s += strings_.leaveAltScreen;
  }
  if (paletteChanged_) s += "\x1b]104;0\x07";
  return s + strings_.defaultCursor + strings_.showCursor + keyModesOff();
}

void Terminal::updateReset() {
  int next = 1 - g.current;
  std::string s = resetString();
  std::size_t n = std::min(s.size(), sizeof g.reset[next]);
  std::memcpy(g.reset[next], s.data(), n);
  g.length[next] = n;
  g.fd = out_;
  g.saved = saved_;
  g.current = next;
  g.active = programMode_ ? 1 : 0;
}

}  // namespace kd
