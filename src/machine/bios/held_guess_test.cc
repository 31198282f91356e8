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

// Two taps of one key, as fast as a finger taps: two taps, not a hold.
TEST(HeldGuess, TheSameKeyAfterAPauseIsANewTap) {
  HeldGuess g;
  HeldGuess::Clock::time_point t{milliseconds(5000)};
  g.arrived(kShiftDown, t);
  g.arrived(kShiftDown, t + milliseconds(150));
  EXPECT_FALSE(g.held(t + milliseconds(150)));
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

TEST(HeldGuess, AnotherKeyIsNoRepeat) {
  HeldGuess g;
  HeldGuess::Clock::time_point t{milliseconds(5000)};
  g.arrived(kShiftDown, t);
  g.arrived(kShiftUp, t + milliseconds(33));
  EXPECT_FALSE(g.held(t + milliseconds(40)));
}

// Ctrl and Alt together, or the terminal's Ctrl+C, ask to interrupt.
TEST(HeldGuess, InterruptKeys) {
  EXPECT_TRUE(AsksToInterrupt(Keystroke{0x2E, 0, shift::Ctrl | shift::Alt}));
  EXPECT_TRUE(AsksToInterrupt(Keystroke{0x2E, 0x03, shift::Ctrl}));
  EXPECT_FALSE(AsksToInterrupt(Keystroke{0x2D, 0x18, shift::Ctrl}));
}

}  // namespace
}  // namespace kd
