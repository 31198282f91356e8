/*
 * Paints a fixed-width percentage at the cursor position saved on construction and puts the cursor
 * back after each write, so later output continues the line.
 */
#include "commands/files/copy_progress.h"

#include <cstdio>

#include "console/console.h"
#include "console/screen.h"
#include "machine/dos/dos.h"

namespace kd {

namespace {

constexpr std::int64_t kQuietHundredths = 50;
constexpr std::int64_t kUpdateHundredths = 10;
constexpr int kWidth = 5;  // " 100%"
constexpr std::int64_t kDay = 24 * 60 * 60 * 100;

}  // namespace

// If the five columns would pass the window's right edge, room_ is false and update draws nothing.
CopyProgress::CopyProgress(Console& screen, Dos& dos)
    : screen_(screen),
      dos_(dos),
      x_(CursorX(screen)),
      y_(CursorY(screen)),
      room_(x_ + kWidth <= screen.state.window.width()),
      start_(now()),
      last_(start_) {}

std::int64_t CopyProgress::now() const {
  DosDateTime t = dos_.getDateTime();
  return ((std::int64_t(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

void CopyProgress::show(const char* text) {
  MoveTo(screen_, x_, y_);
  WriteText(screen_, text);
  MoveTo(screen_, x_, y_);
}

void CopyProgress::update(std::int64_t done, std::int64_t total) {
  if (!room_ || total <= 0) return;
  std::int64_t t = now();
  // Adding a day before the modulo keeps differences right across midnight: from 8639990 to 20
  // gives 30 hundredths.
  std::int64_t since = (t - start_ + kDay) % kDay, gap = (t - last_ + kDay) % kDay;
  if (since < kQuietHundredths || (shown_ && gap < kUpdateHundredths)) return;
  char text[16];
  std::snprintf(text, sizeof text, " %3d%%", int(done * 100 / total));
  show(text);
  shown_ = true;
  last_ = t;
}

void CopyProgress::finish() {
  // Five blanks cover kWidth exactly; nothing is written if no percentage was shown.
  if (shown_) show("     ");
  shown_ = false;
}

}  // namespace kd
