#include "machine/term/terminal_keyboard.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace kd {
namespace {

using namespace std::chrono_literals;

// How long an Esc waits for the rest of a sequence before it is the Esc key.
constexpr auto kEscTimeout = 100ms;
// keyAvailable and shiftState, polled in long operations, show progress at
// this rate at most.
constexpr auto kPresentInterval = 40ms;
// The shift state is asked for after every block a copy moves: the
// terminal is read for it at most this often, far within a key press.
constexpr auto kShiftLookInterval = 1ms;

int msUntil(HeldGuess::Clock::time_point t, HeldGuess::Clock::time_point now) {
  return std::max(0, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(t - now).count()));
}

std::uint8_t biosShift(std::uint8_t keystrokeShift) {
  std::uint8_t s = keystrokeShift & (shift::Ctrl | shift::Alt);
  if (keystrokeShift & 1) s |= shift::LeftShift;
  return s;
}

bool ctrlAlt(const Keystroke& k) { return (k.shift & shift::Ctrl) && (k.shift & shift::Alt); }

}  // namespace

TerminalKeyboard::TerminalKeyboard(std::shared_ptr<Terminal> terminal, KeyDecoder decoder)
    : terminal_(std::move(terminal)), decoder_(std::move(decoder)) {}

void TerminalKeyboard::attach(Video* video, TerminalDisplay* display) {
  video_ = video;
  display_ = display;
}

void TerminalKeyboard::present(bool always) {
  auto now = Clock::now();
  if (!always && now - lastPresent_ < kPresentInterval) return;
  lastPresent_ = now;
  if (video_ && display_) display_->present(*video_);
}

void TerminalKeyboard::handleResize() {
  if (!terminal_->takeResize() || !video_) return;
  Terminal::Size s = terminal_->size();
  video_->resize(s.rows, s.columns);
  if (display_) display_->invalidate();
}

void TerminalKeyboard::handleResume() {
  if (!terminal_->takeResumed()) return;
  terminal_->retake();
  if (display_) display_->invalidate();
  present(true);
}

void TerminalKeyboard::collect() {
  while (auto k = decoder_.next()) {
    held_.arrived(*k, Clock::now());
    queue_.push_back(*k);
  }
}

void TerminalKeyboard::readInput() {
  char buf[4096];
  ssize_t n = ::read(terminal_->inputFd(), buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    lastByte_ = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    gone_ = true;
  }
  collect();
}

// A wait of no time still reads what the terminal has sent: the abort
// keys of a long copy arrive while nothing waits for a key. It never
// waits for the rest of an escape sequence; a later look completes it.
bool TerminalKeyboard::pump(int timeoutMs) {
  terminal_->enterProgramMode();
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  bool looked = false;
  for (;;) {
    if (gone_ || terminal_->parentGone()) {
      gone_ = true;
      throw KeyboardGone{};
    }
    handleResize();
    handleResume();
    if (!queue_.empty()) return true;
    auto now = Clock::now();
    if (decoder_.waitingForMore() && now >= lastByte_ + kEscTimeout) {
      decoder_.timeout();
      collect();
      continue;
    }
    bool due = timeoutMs >= 0 && now >= deadline;
    bool finishEscape = decoder_.waitingForMore() && timeoutMs != 0;
    if (due && looked && !finishEscape) return false;
    int wait = -1;  // until something comes
    if (timeoutMs >= 0) wait = due ? 0 : msUntil(deadline, now);
    if (finishEscape) {
      int esc = msUntil(lastByte_ + kEscTimeout, now);
      wait = (wait < 0 || due) ? esc : std::min(wait, esc);
    }
    pollfd fds[2] = {{terminal_->inputFd(), POLLIN, 0}, {terminal_->wakeFd(), POLLIN, 0}};
    int ready = poll(fds, terminal_->wakeFd() >= 0 ? 2 : 1, wait);
    looked = true;
    if (ready < 0 && errno != EINTR) return !queue_.empty();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) readInput();
    if (ready > 0 && (fds[1].revents & POLLIN) && timeoutMs != 0) {
      handleResize();
      present(true);
    }
  }
}

bool TerminalKeyboard::keyAvailable() {
  present(false);
  return pump(0);
}

Keystroke TerminalKeyboard::readKey() {
  present(true);
  pump(-1);
  last_ = queue_.front();
  queue_.pop_front();
  return last_;
}

std::uint8_t TerminalKeyboard::shiftState() {
  auto now = Clock::now();
  if (now - lastShiftLook_ >= kShiftLookInterval) {
    lastShiftLook_ = now;
    present(false);
    pump(0);
  }
  std::uint8_t s = 0;
  if (decoder_.releasesKnown()) {
    s = decoder_.heldShiftState();
  } else if (!queue_.empty()) {
    s = biosShift(queue_.front().shift);
  } else if (held_.held(Clock::now())) {
    s = biosShift(last_.shift);
    if (ctrlAlt(last_)) s &= ~shift::Alt;  // a read interrupt is not held on
  }
  for (const Keystroke& k : queue_)
    if (asksToInterrupt(k)) s |= shift::Ctrl | shift::Alt;
  return s;
}

bool TerminalKeyboard::waitIdle(int timeoutMs) {
  present(true);
  return pump(timeoutMs < 0 ? 0 : timeoutMs);
}

void TerminalKeyboard::beep(int, int) { terminal_->write("\a"); }

void TerminalKeyboard::flush() {
  if (!gone_ && !terminal_->parentGone()) pump(0);
  queue_.clear();
  decoder_.clear();
}

}  // namespace kd
