#include "machine/bios/held_guess.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

using std::chrono::milliseconds;
const Keystroke kShiftDown{0x50, 0, shift::LeftShift};
const Keystroke kShiftUp{0x48, 0, shift::LeftShift};

TEST(HeldGuess, ATapIsNeverHeld) {
  HeldGuess g;
  HeldGuess::Clock::time_point t{milliseconds(5000)};
  g.arrived(kShiftDown, t);
  EXPECT_FALSE(g.held(t));
  EXPECT_FALSE(g.held(t + milliseconds(10)));
}

// A second key that is no repeat of the first: the same key after a
// pause as short as a finger taps, or another key right after.
TEST(HeldGuess, ANewTapIsNoRepeat) {
  const struct {
    Keystroke second;
    int gapMs;
  } cases[] = {{kShiftDown, 150}, {kShiftUp, 33}};
  for (const auto& c : cases) {
    HeldGuess g;
    HeldGuess::Clock::time_point t{milliseconds(5000)};
    g.arrived(kShiftDown, t);
    t += milliseconds(c.gapMs);
    g.arrived(c.second, t);
    EXPECT_FALSE(g.held(t)) << c.gapMs;
  }
}

// A hold: the key, its first repeat after the keyboard's delay, then a
// repeat every 33 ms. Held from the second repeat on, for a little more
// than a gap after each; let go, the guess ends within that.
TEST(HeldGuess, RepeatsKeepTheKeyHeldUntilTheyStop) {
  HeldGuess g;
  HeldGuess::Clock::time_point t{milliseconds(5000)};
  g.arrived(kShiftDown, t);
  t += milliseconds(500);
  g.arrived(kShiftDown, t);
  EXPECT_FALSE(g.held(t));
  for (int i = 0; i < 5; ++i) {
    t += milliseconds(33);
    g.arrived(kShiftDown, t);
    EXPECT_TRUE(g.held(t + milliseconds(30)));
  }
  EXPECT_FALSE(g.held(t + milliseconds(70)));
}

// Ctrl and Alt together, or the terminal's Ctrl+C, ask to interrupt.
TEST(HeldGuess, InterruptKeys) {
  EXPECT_TRUE(asksToInterrupt(Keystroke{0x2E, 0, shift::Ctrl | shift::Alt}));
  EXPECT_TRUE(asksToInterrupt(Keystroke{0x2E, 0x03, shift::Ctrl}));
  EXPECT_FALSE(asksToInterrupt(Keystroke{0x2D, 0x18, shift::Ctrl}));
}

}  // namespace
}  // namespace kd
