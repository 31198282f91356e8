#include "machine/headless/headless.h"

#include <gtest/gtest.h>

#include "machine/headless/keys.h"

namespace kd {
namespace {

TEST(ScriptedKeyboard, PlaysKeysInOrderAndEndsTheScript) {
  ScriptedKeyboard kb;
  kb.push(key(scan::F1));
  kb.push(letter('a', shift::LeftShift));
  EXPECT_EQ(kb.pending(), 2u);
  EXPECT_TRUE(kb.keyAvailable());
  EXPECT_EQ(kb.readKey(), key(scan::F1));
  EXPECT_EQ(kb.readKey(), (Keystroke{0x1E, 'A', shift::LeftShift}));
  EXPECT_EQ(kb.shiftState(), 0);  // one key, no repeats: not known to be held
  EXPECT_FALSE(kb.keyAvailable());
  EXPECT_THROW(kb.readKey(), ScriptEnded);
  EXPECT_THROW(kb.waitIdle(1000), ScriptEnded);
}

TEST(ScriptedKeyboard, NoKeyYetAnswersFalseOnce) {
  ScriptedKeyboard kb;
  kb.pushNoKeyYet();
  kb.push(key(scan::Enter, '\r'));
  EXPECT_EQ(kb.pending(), 1u);
  EXPECT_FALSE(kb.waitIdle(1000));
  EXPECT_TRUE(kb.waitIdle(1000));
  kb.pushNoKeyYet();
  kb.push(key(scan::Esc, 0x1B));
  EXPECT_EQ(kb.readKey().scan, scan::Enter);
  EXPECT_FALSE(kb.keyAvailable());
  EXPECT_TRUE(kb.keyAvailable());
  EXPECT_EQ(kb.readKey().scan, scan::Esc);
}

TEST(ScriptedKeyboard, ReadingSkipsTheNoKeyYetMarks) {
  ScriptedKeyboard kb;
  kb.pushNoKeyYet();
  kb.push(key(scan::Up));
  EXPECT_EQ(kb.readKey(), key(scan::Up));
}

TEST(ScriptedKeyboard, CtrlAltOnAWaitingKeyShowsInTheShiftState) {
  ScriptedKeyboard kb;
  kb.push(key(scan::Down));
  kb.push(letter('c', shift::Ctrl | shift::Alt));
  kb.readKey();
  EXPECT_EQ(kb.shiftState(), shift::Ctrl | shift::Alt);
  kb.readKey();
  kb.push(letter('x', shift::Ctrl));
  EXPECT_EQ(kb.shiftState(), shift::Ctrl);  // the waiting key's
}

// The terminal's timing: a tap is never held; a held key counts as held
// from its second repeat until a little after its last; then the script
// is over.
TEST(ScriptedKeyboard, ATapIsNotHeldAHoldIsUntilItsRepeatsStop) {
  const Keystroke shiftDown = key(scan::Down, 0, shift::LeftShift);
  ScriptedKeyboard kb;
  kb.tap(shiftDown);
  kb.hold(shiftDown, 3);
  EXPECT_FALSE(kb.keyAvailable());  // the tap comes after a pause
  EXPECT_EQ(kb.readKey(), shiftDown);
  EXPECT_EQ(kb.shiftState(), 0);
  EXPECT_FALSE(kb.waitIdle(100));
  EXPECT_EQ(kb.shiftState(), 0);
  EXPECT_EQ(kb.readKey(), shiftDown);  // the hold: its first key
  EXPECT_EQ(kb.shiftState(), 0);       // no repeat yet
  EXPECT_FALSE(kb.waitIdle(100));
  EXPECT_EQ(kb.readKey(), shiftDown);  // the first repeat, after the delay: a tap as far as anyone knows
  EXPECT_EQ(kb.shiftState(), 0);
  EXPECT_FALSE(kb.waitIdle(20));
  EXPECT_TRUE(kb.waitIdle(20));                  // the second repeat comes 33 ms after the first
  EXPECT_EQ(kb.shiftState(), shift::LeftShift);  // the waiting key's
  kb.readKey();
  EXPECT_EQ(kb.shiftState(), shift::LeftShift);
  EXPECT_FALSE(kb.waitIdle(20));
  EXPECT_EQ(kb.shiftState(), shift::LeftShift);
  kb.readKey();  // the last repeat: let go after it
  EXPECT_EQ(kb.shiftState(), shift::LeftShift);
  EXPECT_FALSE(kb.waitIdle(70));
  EXPECT_EQ(kb.shiftState(), 0);
  EXPECT_THROW(kb.waitIdle(1000), ScriptEnded);
}

TEST(ScriptedKeyboard, CountsBeepsAndKeepsTheScriptOverAFlush) {
  ScriptedKeyboard kb;
  kb.push(key(scan::Tab, '\t'));
  kb.beep(2000, 10);
  kb.beep(2000, 10);
  kb.flush();
  EXPECT_EQ(kb.beeps(), 2);
  EXPECT_EQ(kb.pending(), 1u);
}

TEST(Keys, LettersOfTheUsLayout) {
  struct Case {
    char c;
    std::uint8_t shift;
    Keystroke want;
  };
  for (Case t :
       {Case{'a', 0, {0x1E, 'a', 0}}, Case{'q', 0, {0x10, 'q', 0}}, Case{'m', 0, {0x32, 'm', 0}},
        Case{'1', 0, {0x02, '1', 0}}, Case{'0', 0, {0x0B, '0', 0}}, Case{'Z', 0, {0x2C, 'Z', 0}},
        Case{'x', shift::LeftShift, {0x2D, 'X', shift::LeftShift}},
        Case{'a', shift::Ctrl, {0x1E, 0x01, shift::Ctrl}}, Case{'x', shift::Alt, {0x2D, 0, shift::Alt}},
        Case{'\\', 0, {0x2B, '\\', 0}}, Case{'/', 0, {0x35, '/', 0}},
        Case{'?', shift::LeftShift, {0x35, '?', shift::LeftShift}}, Case{' ', 0, {0x39, ' ', 0}}}) {
    EXPECT_EQ(letter(t.c, t.shift), t.want) << t.c;
  }
}

}  // namespace
}  // namespace kd
