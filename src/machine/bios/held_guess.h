// What a keyboard that reports no key releases can know of the keys held:
// a key is held only while its repeats keep arriving. Its modifiers then
// count as held for a little more than the gap between two repeats, so a
// single tap is never taken for a held key. The same key again after a
// longer pause is a new tap (or the first repeat, which nothing tells
// apart from one): it counts as held only once the next repeat follows it.
// The terminal keyboard and the scripted one of the tests share this, each
// with its own clock.
#pragma once
#include <algorithm>
#include <chrono>

#include "machine/types.h"

namespace kd {

class HeldGuess {
 public:
  using Clock = std::chrono::steady_clock;
  // The longest gap between two repeats (keyboards repeat 10 to 30 times a
  // second; a finger taps far slower), and the longest a repeated key
  // counts as held after its last repeat.
  static constexpr Clock::duration kRepeatGapMax = std::chrono::milliseconds(120);
  static constexpr Clock::duration kHeldMax = std::chrono::milliseconds(150);

  void arrived(const Keystroke& k, Clock::time_point now) {
    bool repeat = k == last_ && now - lastAt_ <= kRepeatGapMax;
    held_ = repeat ? std::min<Clock::duration>(2 * (now - lastAt_), kHeldMax) : Clock::duration::zero();
    last_ = k;
    lastAt_ = now;
  }
  // Whether the key that arrived last still counts as held.
  bool held(Clock::time_point now) const { return now - lastAt_ < held_; }

 private:
  Keystroke last_{};
  Clock::time_point lastAt_{};
  Clock::duration held_{};
};

// A waiting keystroke that asks a long operation to stop: Ctrl and Alt
// together, or the terminal's interrupt key (Ctrl+C read as a byte).
inline bool asksToInterrupt(const Keystroke& k) {
  return ((k.shift & shift::Ctrl) && (k.shift & shift::Alt)) || (k.ch == 0x03 && k.scan == 0x2E);
}

}  // namespace kd
