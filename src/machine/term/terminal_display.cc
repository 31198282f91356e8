/*
 * Shows video states on the terminal by sending only what differs from the last frame sent, kept
 * in last_. Changing screens or resuming clears last_, which makes the next frame a full redraw.
 * Between suspend() and resume(), present() does nothing; while the DOS screen is shown it still
 * sets modes and title but draws no frame.
 */
#include "machine/term/terminal_display.h"

#include <cerrno>
#include <poll.h>

namespace kd {

TerminalDisplay::TerminalDisplay(std::shared_ptr<Terminal> terminal) : terminal_(std::move(terminal)) {
  const TerminfoStrings& s = terminal_->strings();
  controls_.hideCursor = s.hideCursor;
  controls_.showCursor = s.showCursor;
  controls_.blockCursor = s.blockCursor;
  controls_.underlineCursor = s.underlineCursor;
  controls_.colour = terminal_->colour();
  controls_.palette = s.palette && controls_.colour;
  controls_.charset = terminal_->charset();
}

void TerminalDisplay::present(const Video& video) {
  if (suspended_) return;
  if (ready_) {
    constexpr int kLongestWaitMs = 2000;  // a companion stuck on its disk holds no screen back for long
    pollfd p{ready_.get(), POLLIN, 0};
    // A signal restarts the wait with its full time; readiness, a timeout or another error ends
    // it, and dropping the descriptor spares later frames the wait.
    while (poll(&p, 1, kLongestWaitMs) < 0 && errno == EINTR) {}
    ready_.reset();
  }
  Terminal::Gather once(*terminal_);
  terminal_->enterProgramMode();
  if (titlePending_) {
    terminal_->setTitle(title_);
    titlePending_ = false;
  }
  if (dosShown_) return;  // the normal screen is the commands' own
  if (!terminal_->onAltScreen()) {
    terminal_->enterAltScreen();
    last_.reset();
  }
  Frame next = Frame::of(video);
  std::string bytes = renderFrame(last_ ? &*last_ : nullptr, next, controls_);
  // Noted before the gathered bytes go out, so a signal's reset already restores colour 0 when the
  // change reaches the terminal.
  if (next.palette0 != 0 && controls_.palette) terminal_->notePaletteChanged();
  if (!bytes.empty()) terminal_->write(bytes);
  last_ = std::move(next);
}

void TerminalDisplay::setDosScreenShown(bool shown) {
  dosShown_ = shown;
  if (!shown) {
    last_.reset();
    return;
  }
  if (!terminal_->onAltScreen()) return;
  std::string s;
  if (last_ && last_->palette0 != 0 && controls_.palette) s += "\x1b]104;0\x07";
  terminal_->leaveAltScreen();
  terminal_->write(s + terminal_->strings().defaultCursor + terminal_->strings().showCursor);
  last_.reset();
}

void TerminalDisplay::suspend() {
  suspended_ = true;
  // The modes go back first: until the flag is set, SIGINT still ends this program.
  terminal_->leaveProgramMode();
  terminal_->setChildRunning(true);
}

void TerminalDisplay::resume() {
  terminal_->setChildRunning(false);
  suspended_ = false;
  last_.reset();
  titlePending_ = !title_.empty();  // the reset gave the terminal's own back
}

// Sent with the next frame, once the terminal is the program's.
void TerminalDisplay::setTitle(std::string_view text) {
  title_ = text;
  titlePending_ = true;
}

}  // namespace kd
