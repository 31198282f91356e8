/*
 * Plays a queue of timed entries (keys, "no key yet" marks and failures) against a simulated
 * clock, so no real time passes. The push functions append entries at times that never go
 * backwards, and arrive() relies on that order to count how many at the front have come. Only
 * readKey and waitIdle move the clock.
 */
#include <algorithm>
#include <stdexcept>

#include "machine/headless/headless.h"

namespace kd {

void ScriptedKeyboard::schedule(std::optional<Keystroke> k, Clock::time_point at) {
  lastScheduled_ = at;
  script_.push_back({k, at, {}});
}

void ScriptedKeyboard::push(Keystroke k) { schedule(k, std::max(now_, lastScheduled_)); }
void ScriptedKeyboard::pushNoKeyYet() { schedule(std::nullopt, std::max(now_, lastScheduled_)); }
void ScriptedKeyboard::pushNoKeyYet(std::function<void()> meanwhile) {
  pushNoKeyYet();
  script_.back().meanwhile = std::move(meanwhile);
}
void ScriptedKeyboard::tap(Keystroke k) { schedule(k, std::max(now_, lastScheduled_) + kPause); }

// With the clock at 0 and nothing scheduled, three repeats give keys at 1500, 2000, 2033 and 2066
// ms.
void ScriptedKeyboard::hold(Keystroke k, int repeats) {
  Clock::time_point at = std::max(now_, lastScheduled_) + kPause;
  schedule(k, at);
  at += kRepeatDelay;
  for (int i = 0; i < repeats; ++i, at += kRepeatGap) schedule(k, at);
}

void ScriptedKeyboard::pushHostFailure(const std::string& what) {
  lastScheduled_ = std::max(now_, lastScheduled_);
  script_.push_back({std::nullopt, lastScheduled_, what});
}

std::size_t ScriptedKeyboard::pending() const {
  std::size_t n = 0;
  for (const auto& s : script_) n += s.key.has_value();
  return n;
}

void ScriptedKeyboard::arrive() {
  // The key's scheduled time is passed, not now_, so the gaps between repeats stay true when the
  // clock jumps past several at once.
  for (; arrived_ < script_.size() && script_[arrived_].at <= now_; ++arrived_)
    if (script_[arrived_].key) held_.arrived(*script_[arrived_].key, script_[arrived_].at);
}

// The callback is moved out and run last, when the entry is gone and the count is right, so it may
// use the keyboard or push more keys. arrived_ can be 0 here because readKey drops marks that have
// not come yet.
void ScriptedKeyboard::popFront() {
  std::function<void()> meanwhile = std::move(script_.front().meanwhile);
  script_.pop_front();
  if (arrived_ > 0) --arrived_;
  if (meanwhile) meanwhile();
}

bool ScriptedKeyboard::keyAvailable() {
  arrive();
  if (!frontHasCome()) return false;
  // A failure also counts as available, so a caller that polls first still goes on to read it.
  if (script_.front().readable()) return true;
  popFront();
  return false;
}

// Reading waits through "no key yet" marks and until the key comes.
Keystroke ScriptedKeyboard::readKey() {
  while (!script_.empty() && !script_.front().readable()) popFront();
  if (script_.empty()) throw ScriptEnded{};
  // The clock jumps forward to the key's time, but a key that came earlier does not set it back.
  now_ = std::max(now_, script_.front().at);
  arrive();
  if (std::string failure = script_.front().failure; !failure.empty()) {
    popFront();
    throw std::runtime_error(failure);
  }
  last_ = *script_.front().key;
  popFront();
  return last_;
}

std::uint8_t ScriptedKeyboard::shiftState() {
  arrive();
  std::uint8_t s = 0;
  auto waiting = script_.begin(), end = script_.begin() + std::ptrdiff_t(arrived_);
  auto first = std::find_if(waiting, end, [](const Scripted& k) { return k.key.has_value(); });
  if (first != end) {
    s = first->key->shift;
  } else if (held_.held(now_)) {
    s = last_.shift;
    if ((s & shift::Ctrl) && (s & shift::Alt)) s &= ~shift::Alt;  // a read interrupt is not held on
  }
  // Looks at each key that has come, not just the first, so an interrupt typed behind other keys
  // shows at once.
  for (; waiting != end; ++waiting)
    if (waiting->key && asksToInterrupt(*waiting->key)) s |= shift::Ctrl | shift::Alt;
  if (shiftHook_) s |= shiftHook_();
  return s;
}

bool ScriptedKeyboard::waitIdle(int timeoutMs) {
  arrive();
  auto timeout = std::chrono::milliseconds(std::max(timeoutMs, 0));
  if (script_.empty()) {
    // A held key lets time pass on an empty script, so the hold can run out; the wait after that
    // throws.
    if (!held_.held(now_)) throw ScriptEnded{};
    now_ += timeout;
    return false;
  }
  // Stops at the next entry if it comes within the timeout. At 2020 ms with a key due at 2033, a
  // 20 ms wait ends at 2033 and answers true.
  if (!frontHasCome()) now_ = std::min(now_ + timeout, script_.front().at);
  return keyAvailable();
}

void ScriptedKeyboard::beep(int, int) { ++beeps_; }
void ScriptedKeyboard::flush() {}

}  // namespace kd
