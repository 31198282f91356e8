#include "machine/headless/headless.h"

namespace kd {

void ScriptedKeyboard::push(Keystroke k) { script_.push_back(k); }
void ScriptedKeyboard::pushNoKeyYet() { script_.push_back(std::nullopt); }

std::size_t ScriptedKeyboard::pending() const {
  std::size_t n = 0;
  for (const auto& k : script_) n += k.has_value();
  return n;
}

bool ScriptedKeyboard::keyAvailable() {
  if (script_.empty()) return false;
  if (script_.front()) return true;
  script_.pop_front();
  return false;
}

// Reading waits through "no key yet" marks: the key comes after them.
Keystroke ScriptedKeyboard::readKey() {
  while (!script_.empty() && !script_.front()) script_.pop_front();
  if (script_.empty()) throw ScriptEnded{};
  last_ = *script_.front();
  script_.pop_front();
  return last_;
}

std::uint8_t ScriptedKeyboard::shiftState() {
  constexpr std::uint8_t both = shift::Ctrl | shift::Alt;
  std::uint8_t held = last_.shift;
  if (!script_.empty() && script_.front() && (script_.front()->shift & both) == both) held |= both;
  return held;
}

bool ScriptedKeyboard::waitIdle(int) {
  ++idleWaits_;
  if (script_.empty()) throw ScriptEnded{};
  return keyAvailable();
}

void ScriptedKeyboard::beep(int, int) { ++beeps_; }
void ScriptedKeyboard::flush() { ++flushes_; }

}  // namespace kd
