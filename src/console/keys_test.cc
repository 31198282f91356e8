/*
 * Checks how a keystroke becomes a key code and a modifier byte, and how the raw read used by line
 * input differs from that. The pure mappings are called directly with made-up values. The tests of
 * waiting queue keystrokes on the fixture's scripted keyboard and read them back in the same
 * order, one for each WaitKey or ReadKeyRaw call. The side effects of a wait are then read from
 * the console state and from the cells of the top row. Key names and modifier labels are checked
 * against the same codes.
 */
#include "console/keys.h"

#include <regex>

#include "console/console_fixture.h"
#include "machine/dos/dos.h"

namespace kd::console_test {
namespace {

// All 256 entries by scan code, a row of 16 a line: the keys of a
// Japanese 106-key layout, the keypad on the cursor codes, FFh for the
// scan codes without a key code.
TEST(KeyTable, GivesTheCodeOfEachKey) {
  // clang-format off
  const std::uint8_t expected[256] = {
      0xFF, 0x1B, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0x2D, 0x5E, 0x08, 0x09,  // 0x
      0x71, 0x77, 0x65, 0x72, 0x74, 0x79, 0x75, 0x69, 0x6F, 0x70, 0x40, 0x5B, 0x0D, 0xFF, 0x61, 0x73,  // 1x
      0x64, 0x66, 0x67, 0x68, 0x6A, 0x6B, 0x6C, 0x3B, 0x3A, 0xFF, 0xFF, 0x5D, 0x7A, 0x78, 0x63, 0x76,  // 2x
      0x62, 0x6E, 0x6D, 0x2C, 0x2E, 0x2F, 0xFF, 0x2A, 0xFF, 0x20, 0xFF, 0x80, 0x81, 0x82, 0x83, 0x84,  // 3x
      0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x0C, 0x05, 0x0A, 0x2D, 0x13, 0x35, 0x04, 0x2B, 0x11,  // 4x
      0x18, 0x0E, 0x12, 0x07, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x80, 0x81,  // 5x
      0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,  // 6x
      0x88, 0x89, 0xFF, 0x5C, 0x04, 0xFF, 0x0E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x5C, 0xFF, 0xFF,  // 7x
      0xFF, 0xFF, 0xFF, 0xFF, 0x0A, 0x8A, 0x8B, 0x8A, 0x8B, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x2D, 0x35,  // 8x
      0x2B, 0x18, 0x12, 0x07, 0xFF, 0x5C, 0x2A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // 9x
      0xFF, 0xFF, 0xFF, 0xFF, 0x5C, 0xFF, 0x0D, 0x8A, 0xFF, 0xFF, 0xFF, 0x8B, 0xFF, 0xFF, 0xFF, 0x1B,  // Ax
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF2, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Bx
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Cx
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Dx
      0x2F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Ex
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // Fx
  };
  // clang-format on
  for (int scan = 0; scan < 256; ++scan) EXPECT_EQ(KEYTABLE[scan], expected[scan]) << "scan " << scan;
}

// Scan codes without a key hold FFh, not zero, because BuildKeyTable fills the whole table with
// FFh before it places the keys.
TEST(KeyTable, NoScanCodeGivesTheCodesNoKeyHas) {
  for (int scan = 0; scan < 256; ++scan)
    for (std::uint8_t code : {0x00, 0x03, 0x0B, 0x10}) EXPECT_NE(KEYTABLE[scan], code) << scan;
}

// The order matters: KeyLabel names just the first 24 entries, 0 to 23, so KEYTABLE with its code
// 0 has to stay behind them at 24.
TEST(KeyNameTable, HoldsTheNamesInOrderWithKeytableLast) {
  EXPECT_EQ(KeyNameTable[0].name, "BS");
  EXPECT_EQ(KeyNameTable[6].name, "HELP");
  EXPECT_EQ(KeyNameTable[6].code, 0x11);
  EXPECT_EQ(KeyNameTable[22].name, "F12");
  EXPECT_EQ(KeyNameTable[22].code, 0x8B);
  EXPECT_EQ(KeyNameTable[23].name, "SPC");
  EXPECT_EQ(KeyNameTable[24].name, "KEYTABLE");
  EXPECT_EQ(KeyNameTable[24].code, 0x00);
}

// The result uses 1 for Shift, 4 for Ctrl and 8 for Alt, so sums name combinations: Ctrl with Alt
// is 12, Shift with Ctrl is 5. Both Shift keys together still give 1.
TEST(Modifiers, ComeFromTheShiftState) {
  EXPECT_EQ(ModifiersFromShiftState(shift::RightShift), 1);
  EXPECT_EQ(ModifiersFromShiftState(shift::LeftShift | shift::RightShift), 1);
  EXPECT_EQ(ModifiersFromShiftState(shift::Ctrl | shift::Alt), 12);
  EXPECT_EQ(ModifiersFromShiftState(shift::LeftShift | shift::Ctrl), 5);
  EXPECT_EQ(ModifiersFromShiftState(0xF0), 0);  // lock and insert bits go
}

using WaitKeyTest = ConsoleTest;

// WaitKey looks up the scan code alone, so the character that comes with the keystroke, which the
// modifiers can change, has no say in the result. The modifiers are found in lastModifiers.
TEST_F(WaitKeyTest, ShiftCtrlAndAltOfOneKeyShareItsCode) {
  const std::uint8_t shifts[] = {shift::LeftShift, shift::Ctrl, shift::Alt};
  const std::uint8_t expected[] = {1, 4, 8};
  for (int i = 0; i < 3; ++i) {
    type(letter('a', shifts[i]));
    EXPECT_EQ(WaitKey(f().screen), 'a');
    EXPECT_EQ(f().console.lastModifiers, expected[i]);
  }
}

// kd leaves the DOS/V input method as it finds it; kdj switches it off
// (tests/japanese).
TEST_F(WaitKeyTest, TheEnglishBuildLeavesTheInputMethodAlone) {
  // Bit 7 is the one the Japanese build clears before it waits. That step would turn 81h into 01h,
  // so an unchanged 81h shows that it was not taken.
  machine().keyboard->setDosvShiftStatus(0x81);
  type(letter('a'));
  EXPECT_EQ(WaitKey(f().screen), 'a');
  EXPECT_EQ(machine().keyboard->dosvShiftStatus(), 0x81);
}

TEST_F(WaitKeyTest, KeypadAndFunctionKeys) {
  type(key(0x47, '7'));  // keypad 7 with NumLock on still says Home
  type(key(0x4C, '5'));
  type(key(scan::F11));
  // Scan code 45h shares the code 8Ah with F11, hence the same value is expected twice below.
  type(key(0x45));
  EXPECT_EQ(WaitKey(f().screen), 0x0C);
  EXPECT_EQ(WaitKey(f().screen), '5');
  EXPECT_EQ(WaitKey(f().screen), 0x8A);
  EXPECT_EQ(WaitKey(f().screen), 0x8A);
}

// lastModifiers is set before the table lookup and does not depend on it, so Shift and Ctrl (1 +
// 4) arrive even with FFh as the code.
TEST_F(WaitKeyTest, AKeyWithoutCodeKeepsItsModifiers) {
  type(key(0x29, '`', shift::Ctrl | shift::LeftShift));
  EXPECT_EQ(WaitKey(f().screen), 0xFF);
  EXPECT_EQ(f().console.lastModifiers, 5);
}

TEST_F(WaitKeyTest, TheRequestedClockRunsWhileNoKeyWaitsAndOnlyForOneWait) {
  // writeCell counts from 0, so column 57 is column 58 of the readers, the clock's first cell. The
  // odd attribute is there to show that drawing the clock leaves it alone.
  video().writeCell(0, 57, 'X', 0x4E);
  f().console.clockRequested = true;
  // Without this the letter would be available at once, the idle loop of WaitForAKey would be
  // skipped and no clock would appear.
  keyboard().pushNoKeyYet();
  type(letter('q'));
  EXPECT_EQ(WaitKey(f().screen), 'q');
  EXPECT_FALSE(f().console.clockRequested);
  // The clock is 19 characters wide: month and dot 4, day 2, weekday in brackets 5, time 8. From
  // column 58 it runs to column 76.
  std::string clock = text(1, 80 - 22, 19);
  EXPECT_TRUE(std::regex_match(clock, std::regex(R"([A-Z][a-z]{2}\.\d\d\([A-Z][a-z]{2}\)\d\d:\d\d:\d\d)")))
      << clock;
  EXPECT_EQ(cell(1, 80 - 22).attr, 0x4E);  // characters only
  EXPECT_EQ(cell(1, 80 - 23).ch, ' ');
}

// The same idle wait as in the test before, but clockRequested stays false, so the clock's 19
// cells must still be blank.
TEST_F(WaitKeyTest, WithoutTheRequestTheTopRowStays) {
  keyboard().pushNoKeyYet();
  type(letter('q'));
  WaitKey(f().screen);
  EXPECT_EQ(text(1, 58, 19), std::string(19, ' '));
}

TEST_F(WaitKeyTest, ReadKeyRawGivesCharactersAndMappedExtendedKeys) {
  type(key(scan::F1));
  type(key(scan::Home));
  type(key(scan::Home, 0xE0));  // the grey Home key
  type(letter('v', shift::Ctrl));
  type(letter('a', shift::LeftShift));
  type(key(scan::Del));
  type(key(0, 0xE0));  // a lead byte typed through the input method
  // F1 has no mapping in RawKeyOf, so its bare scan code comes back.
  EXPECT_EQ(ReadKeyRaw(f().screen), 0x3B);
  EXPECT_EQ(ReadKeyRaw(f().screen), 0x0C);
  EXPECT_EQ(ReadKeyRaw(f().screen), 0x0C);
  EXPECT_EQ(ReadKeyRaw(f().screen), 0x16);
  EXPECT_EQ(ReadKeyRaw(f().screen), 'A');
  EXPECT_EQ(ReadKeyRaw(f().screen), 0x07);
  EXPECT_EQ(ReadKeyRaw(f().screen), 0xE0);
  // A value that the keystroke below could not produce: had ReadKeyRaw stored the modifiers, Ctrl
  // would have left 4.
  f().console.lastModifiers = 9;
  type(letter('a', shift::Ctrl));
  ReadKeyRaw(f().screen);
  EXPECT_EQ(f().console.lastModifiers, 9);  // only WaitKey sets it
}

// F1 and the semicolon both come out as code 3Bh, and extended alone separates them. Up is mapped
// to a key code, so it does not count as extended.
TEST(ReadKeyRaw, TellsExtendedKeysApart) {
  EXPECT_TRUE(RawKeyOf(key(scan::F1)).extended);
  EXPECT_FALSE(RawKeyOf(key(scan::Up)).extended);
  EXPECT_FALSE(RawKeyOf(letter(';')).extended);
}

// The modifier byte must equal 4 exactly: 5 and 12 contain Ctrl but pass through unchanged. A
// translated key loses its Ctrl, and R and C gain Shift instead. With an unmapped letter such as
// q, Ctrl stays.
TEST(TranslateDiamond, MapsCtrlAloneOnly) {
  struct Case {
    std::uint8_t mods, key, wantMods, wantKey;
  } cases[] = {
      {4, 'e', 0, 0x05}, {4, 'r', 1, 0x05},  {4, 'x', 0, 0x18}, {4, 'c', 1, 0x18},
      {4, 's', 0, 0x13}, {4, 'd', 0, 0x04},  {4, 'q', 4, 'q'},  {5, 'e', 5, 'e'},
      {0, 'e', 0, 'e'},  {12, 'x', 12, 'x'}, {4, 'E', 0, 0x05},
  };
  for (auto c : cases) {
    // TranslateDiamond changes both arguments in place, so it works on copies and the case stays
    // intact for the messages.
    std::uint8_t m = c.mods, k = c.key;
    TranslateDiamond(m, k);
    EXPECT_EQ(m, c.wantMods) << int(c.mods) << " " << c.key;
    EXPECT_EQ(k, c.wantKey) << int(c.mods) << " " << c.key;
  }
}

// A code without a name, such as a letter, comes back as that one character, without brackets.
TEST(KeyLabel, NamesTheFirst24CodesInBrackets) {
  EXPECT_EQ(KeyLabel(0x08), "[BS]");
  EXPECT_EQ(KeyLabel(0x11), "[HELP]");
  EXPECT_EQ(KeyLabel(0x8B), "[F12]");
  EXPECT_EQ(KeyLabel(0x20), "[SPC]");
  EXPECT_EQ(KeyLabel('a'), "a");
  EXPECT_EQ(KeyLabel(0x00), std::string(1, '\0'));  // KEYTABLE is not a key name
}

// Only a single modifier has a mark; none at all and any of the combinations tried here give a
// space.
TEST(ModifierLabel, OneCharacterForOneModifier) {
  EXPECT_EQ(ModifierLabel(1), '\\');
  EXPECT_EQ(ModifierLabel(8), '@');
  EXPECT_EQ(ModifierLabel(4), '^');
  EXPECT_EQ(ModifierLabel(5), ' ');
  EXPECT_EQ(ModifierLabel(12), ' ');
  EXPECT_EQ(ModifierLabel(0), ' ');
}

TEST_F(WaitKeyTest, BeepSoundsTheSpeaker) {
  // Only the difference counts, so beeps sounded before this point do not matter.
  int before = keyboard().beeps();
  Beep(f().screen);
  EXPECT_EQ(keyboard().beeps(), before + 1);
}

}  // namespace
}  // namespace kd::console_test
