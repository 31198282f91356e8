#include "r/terminal_guard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <unistd.h>

#include "machine/term/terminal_reset.h"

namespace kd {

TerminalGuard::TerminalGuard() {
  if (isatty(STDIN_FILENO)) {
    fd_ = STDIN_FILENO;
  } else {
    // Reaches the controlling terminal even when stdin is redirected; ownsFd_ keeps the destructor
    // from closing a borrowed stdin.
    fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownsFd_ = fd_ >= 0;
  }
  // Without saved modes there is nothing to return to, so a failed read counts as having no
  // terminal.
  if (fd_ >= 0 && tcgetattr(fd_, &saved_) != 0) {
    if (ownsFd_) close(fd_);
    fd_ = -1;
    ownsFd_ = false;
  }
}

TerminalGuard::~TerminalGuard() {
  if (ownsFd_) close(fd_);
}

bool TerminalGuard::modesChanged() const {
  termios now{};
  if (fd_ < 0 || tcgetattr(fd_, &now) != 0) return false;
  return now.c_iflag != saved_.c_iflag || now.c_oflag != saved_.c_oflag || now.c_cflag != saved_.c_cflag ||
         now.c_lflag != saved_.c_lflag || std::memcmp(now.c_cc, saved_.c_cc, sizeof now.c_cc) != 0;
}

// Only while r is in the foreground: from the background, changing the
// modes would stop r, and the terminal is the shell's then.
void TerminalGuard::restore() {
  if (fd_ < 0 || tcgetpgrp(fd_) != getpgrp()) return;
  const char* term = std::getenv("TERM");
  TerminfoStrings strings = TerminfoStrings::builtIn(terminalFlavorFor(term ? term : ""));
  std::string bytes = resetSequence(strings, true, true);
  // A write may take only part of the bytes, so done marks where the next starts; a failure other
  // than EINTR drops the rest, but the modes are still set.
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  // TCSAFLUSH lets the sequence drain first and discards unread input, such as keys meant for the
  // child.
  tcsetattr(fd_, TCSAFLUSH, &saved_);
}

}  // namespace kd

namespace kd {

void TerminalGuard::restoreModes() {
  if (fd_ < 0 || tcgetpgrp(fd_) != getpgrp()) return;
  tcsetattr(fd_, TCSADRAIN, &saved_);
}

bool TerminalGuard::inForeground() const { return fd_ >= 0 && tcgetpgrp(fd_) == getpgrp(); }

// r ignores SIGTTOU (see installSignals), so it may set the foreground
// from the background too.
void TerminalGuard::giveTo(pid_t group) {
  if (fd_ < 0) return;
  tcsetpgrp(fd_, group);  // the child may have taken it already
  given_ = true;
}

void TerminalGuard::takeBack() {
  if (!given_) return;
  given_ = false;
  tcsetpgrp(fd_, getpgrp());
}

}  // namespace kd
