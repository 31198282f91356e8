#include "machine/term/terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "machine/dos/unfinished_file.h"
#include "machine/term/terminal_reset.h"

namespace kd {
namespace {

// The kitty protocol keeps one flag stack a screen.
constexpr const char* kKittyPush = "\x1b[>31u";
constexpr const char* kKittyPop = "\x1b[<u";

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
  volatile sig_atomic_t resumed = 0;     // continued after a stop in program mode
  volatile sig_atomic_t parentGone = 0;  // the process that started us ended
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
  removeUnfinishedFile();  // a copy's work file never stays behind
  restoreNow();
  signal(sig, SIG_DFL);
  raise(sig);
  errno = savedErrno;
}

// Makes the keyboard's poll() return, so the flag just set is seen.
void wakeUp() {
  if (g.wake[1] < 0) return;
  char c = 'w';
  [[maybe_unused]] ssize_t n = ::write(g.wake[1], &c, 1);
}

void onResize(int) {
  int savedErrno = errno;
  g.resized = 1;
  wakeUp();
  errno = savedErrno;
}

void onStop(int);

void catchStop() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onStop;
  sigaction(SIGTSTP, &sa, nullptr);
}

// Job control: the shell gets the terminal back as it was before the stop,
// and the keyboard takes it again (and has everything redrawn) once the
// process is continued.
// The stop is SIGSTOP, which the continue takes away with any stop still
// pending: a second SIGTSTP that came meanwhile (the job's and the one the
// companion passes on) does not stop us again after fg.
void onStop(int) {
  int savedErrno = errno;
  bool wasActive = g.active;
  restoreNow();
  raise(SIGSTOP);  // stopped here until SIGCONT
  if (wasActive) {
    g.resumed = 1;
    wakeUp();
  }
  errno = savedErrno;
}

// A stop that could not be caught (SIGSTOP) left the terminal to whoever
// had it meanwhile: take it again all the same.
void onContinue(int) {
  int savedErrno = errno;
  if (g.active) {
    g.resumed = 1;
    wakeUp();
  }
  errno = savedErrno;
}

void onParentGone(int) {
  int savedErrno = errno;
  g.parentGone = 1;
  wakeUp();
  errno = savedErrno;
}

// The companion starts the filer; when it ends, nobody waits for the
// filer's hand-overs any more, so the kernel tells us at once.
void watchParent() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onParentGone;
  sigaction(SIGRTMIN, &sa, nullptr);
  prctl(PR_SET_PDEATHSIG, SIGRTMIN);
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
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onEndingSignal;
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
    sigaction(sig, &sa, nullptr);
  sa.sa_handler = onResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  // No restart: a read of the terminal begun in the background (which
  // stopped us) must return, so the loop takes the terminal again, in raw
  // mode, and redraws, rather than wait in the shell's cooked mode.
  sa.sa_handler = onContinue;
  sa.sa_flags = 0;
  sigaction(SIGCONT, &sa, nullptr);
  catchStop();
  watchParent();
  std::atexit(atExit);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  const char* termEnv = std::getenv("TERM");
  std::string term = termEnv ? termEnv : "";
  std::unique_ptr<Terminal> terminal;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    terminal.reset(new Terminal(STDIN_FILENO, STDOUT_FILENO, unique_fd(), term));
  } else if (unique_fd fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)); fd) {
    int tty = fd.get();
    terminal.reset(new Terminal(tty, tty, std::move(fd), term));
  } else {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  error = terminal->unusable();
  if (!error.empty()) terminal.reset();
  return terminal;
}

// Nothing has been sent yet: a terminal the filer cannot draw on is told
// so in plain text.
std::string Terminal::unusable() const {
  if (term_.empty()) return "TERM is not set, so the type of the terminal is unknown";
  if (!strings_.known) return "the terminal type \"" + term_ + "\" is unknown (no terminfo entry)";
  if (!strings_.cursorAddressing)
    return "the terminal type \"" + term_ + "\" cannot move the cursor, which the filer needs";
  return {};
}

Terminal::Terminal(int in, int out, unique_fd owned, std::string term)
    : in_(in),
      out_(out),
      owned_(std::move(owned)),
      term_(std::move(term)),
      strings_(TerminfoStrings::load(term_, out)),
      flavor_(terminalFlavorFor(term_)),
      colour_(strings_.colours >= 8 && !(std::getenv("NO_COLOR") && *std::getenv("NO_COLOR"))),
      charset_(charsetFromEnvironment()),
      parent_(getppid()) {
  tcgetattr(in_, &saved_);
  installHandlers();
}

Terminal::~Terminal() { leaveProgramMode(); }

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
  while (g.wake[0] >= 0 && ::read(g.wake[0], drain, sizeof drain) > 0) {}
  if (!g.resized) return false;
  g.resized = 0;
  return true;
}

int Terminal::wakeFd() const { return g.wake[0]; }

void Terminal::write(std::string_view bytes) {
  if (gatherDepth_ > 0) {
    gathered_ += bytes;
    return;
  }
  writeAll(out_, bytes.data(), bytes.size());
}

void Terminal::flushGathered() {
  if (gathered_.empty()) return;
  writeAll(out_, gathered_.data(), gathered_.size());
  gathered_.clear();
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
  // Drained, not flushed: keys typed ahead while a command ran are the
  // filer's next keys.
  tcsetattr(in_, TCSADRAIN, &raw);
  write(keyModesOnSequence(strings_));
  programMode_ = true;
  updateReset();
}

void Terminal::leaveProgramMode() {
  if (!programMode_) return;
  leaveAltScreen();
  write(resetSequence(strings_, false, paletteChanged_, titlePushed_));
  flushGathered();  // the reset goes out before the modes are the shell's
  paletteChanged_ = titlePushed_ = false;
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

void Terminal::setTitle(std::string_view text) {
  if (!strings_.title || !programMode_) return;
  bool push = !titlePushed_ && strings_.titleStack;
  write((push ? kTitlePush : "") + titleSequence(text));
  if (!push) return;
  titlePushed_ = true;
  updateReset();  // only the push changes what the reset sends
}

void Terminal::setChildRunning(bool running) { g.childRunning = running ? 1 : 0; }

bool Terminal::takeResumed() {
  if (!g.resumed) return false;
  g.resumed = 0;
  return true;
}

// After a stop the terminal is the shell's as it was found: the modes go
// on again, and the alternate screen with the next frame. The handlers keep
// seeing program mode meanwhile, so a continue that comes now (the
// companion's, once it has put the terminal back itself) asks for another
// retake instead of being dropped.
void Terminal::retake() {
  programMode_ = altScreen_ = paletteChanged_ = titlePushed_ = false;
  enterProgramMode();
}

bool Terminal::parentGone() const { return g.parentGone || getppid() != parent_; }

std::string Terminal::resetString() const {
  return resetSequence(strings_, altScreen_, paletteChanged_, titlePushed_);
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
