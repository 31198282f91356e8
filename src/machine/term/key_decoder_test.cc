/*
 * Pins down which keystrokes (scan code, character, shift state) the decoder makes of terminal
 * input, and when it must hold bytes back. Most tests are tables of byte strings that go through
 * decode(): feed, time-out, then next() until nothing is left. Tests about split reads, held
 * modifiers or charsets drive a KeyDecoder by hand, because there the order of the calls is what
 * is being checked. The same bytes can mean different keys under another terminal flavor, layout,
 * code page or charset, so an expectation holds only for the settings its decoder was given.
 */
#include "machine/term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kd {

// googletest finds this by argument-dependent lookup on Keystroke, so it has to stand in kd
// itself: inside the unnamed namespace below, the lookup would not reach it.
void PrintTo(const Keystroke& k, std::ostream* os) {
  // Three byte-sized values make at most 27 characters, as in "{scan FFh ch FFh shift 255}", so 48
  // leaves room; snprintf cuts anything longer.
  char buf[48];
  std::snprintf(buf, sizeof buf, "{scan %02Xh ch %02Xh shift %d}", k.scan, k.ch, k.shift);
  *os << buf;
}

namespace {

// Takes all the bytes in one read with a fresh decoder, so no state passes from one case to the
// next. The charset stays at the decoder's default, which reads UTF-8; a test of another charset
// needs a decoder of its own.
std::vector<Keystroke> decode(std::string_view bytes, KeyboardLayout layout = KeyboardLayout::Us,
                              TerminalFlavor flavor = TerminalFlavor::Xterm, int codePage = 437) {
  KeyDecoder d(layout, flavor, codePage);
  d.feed(bytes);
  // A lone Esc or an unfinished start such as Esc [ is held until the time-out; without this call
  // the "Esc" row would yield no key.
  d.timeout();
  std::vector<Keystroke> keys;
  while (auto k = d.next()) keys.push_back(*k);
  return keys;
}

// One byte string that must give exactly one keystroke. Tests that need several keys or other
// settings declare a local Case, which hides this one.
struct Case {
  const char* name;
  std::string bytes;
  // The shift values add up from 1 for Shift, 4 for Ctrl and 8 for Alt: Ctrl+Shift is 5, Ctrl+Alt
  // 12, all three 13.
  std::uint8_t scan, ch, shift;
};

// The code page is left at decode's default of 437; a table cannot ask for another.
void expectTable(const std::vector<Case>& cases, KeyboardLayout layout, TerminalFlavor flavor) {
  for (const Case& c : cases) {
    std::vector<Keystroke> keys = decode(c.bytes, layout, flavor);
    // A wrong count leaves this function, since keys[0] may not exist. The remaining rows of the
    // table are then skipped, but the calling test goes on with its next table.
    ASSERT_EQ(keys.size(), 1u) << c.name;
    EXPECT_EQ(keys[0], (Keystroke{c.scan, c.ch, c.shift})) << c.name;
  }
}

// Recorded from xterm (with modifyOtherKeys 2 and application keypad).
TEST(KeyDecoder, XtermSequences) {
  // clang-format off
  expectTable({
      {"a", "a", 0x1E, 'a', 0},
      {"Shift+A", "A", 0x1E, 'A', 1},
      {"Ctrl+A", "\x01", 0x1E, 0x01, 4},
      {"Ctrl+C", "\x03", 0x2E, 0x03, 4},
      {"Esc", "\x1b", 0x01, 0x1B, 0},
      {"Enter", "\r", 0x1C, 0x0D, 0},
      {"Ctrl+Enter", "\n", 0x1C, 0x0A, 4},
      {"Backspace", "\x7f", 0x0E, 0x08, 0},
      {"Tab", "\t", 0x0F, 0x09, 0},
      {"Shift+Tab", "\x1b[Z", 0x0F, 0x00, 1},
      {"Space", " ", 0x39, ' ', 0},
      {"1", "1", 0x02, '1', 0},
      {"@", "@", 0x03, '@', 1},
      {"backslash", "\\", 0x2B, '\\', 0},
      {"F1", "\x1bOP", 0x3B, 0, 0},
      {"F4", "\x1bOS", 0x3E, 0, 0},
      {"F5", "\x1b[15~", 0x3F, 0, 0},
      {"F10", "\x1b[21~", 0x44, 0, 0},
      {"F11", "\x1b[23~", 0x85, 0, 0},
      {"F12", "\x1b[24~", 0x86, 0, 0},
      {"Shift+F1", "\x1b[1;2P", 0x54, 0, 1},
      {"Ctrl+F1", "\x1b[1;5P", 0x5E, 0, 4},
      {"Alt+F1", "\x1b[1;3P", 0x68, 0, 8},
      {"Shift+F10", "\x1b[21;2~", 0x5D, 0, 1},
      {"Ctrl+F10", "\x1b[21;5~", 0x67, 0, 4},
      {"Alt+F10", "\x1b[21;3~", 0x71, 0, 8},
      {"Shift+F11", "\x1b[23;2~", 0x87, 0, 1},
      {"Shift+F12", "\x1b[24;2~", 0x88, 0, 1},
      {"Ctrl+F11", "\x1b[23;5~", 0x89, 0, 4},
      {"Alt+F11", "\x1b[23;3~", 0x8B, 0, 8},
      {"Up", "\x1b[A", 0x48, 0xE0, 0},
      {"Up (application)", "\x1bOA", 0x48, 0xE0, 0},
      {"Down", "\x1b[B", 0x50, 0xE0, 0},
      {"Left", "\x1bOD", 0x4B, 0xE0, 0},
      {"Right", "\x1b[C", 0x4D, 0xE0, 0},
      {"Shift+Up", "\x1b[1;2A", 0x48, 0xE0, 1},
      {"Ctrl+Up", "\x1b[1;5A", 0x8D, 0xE0, 4},
      {"Ctrl+Down", "\x1b[1;5B", 0x91, 0xE0, 4},
      {"Ctrl+Left", "\x1b[1;5D", 0x73, 0xE0, 4},
      {"Ctrl+Right", "\x1b[1;5C", 0x74, 0xE0, 4},
      {"Alt+Up", "\x1b[1;3A", 0x98, 0, 8},
      {"Alt+Down", "\x1b[1;3B", 0xA0, 0, 8},
      {"Alt+Left", "\x1b[1;3D", 0x9B, 0, 8},
      {"Alt+Right", "\x1b[1;3C", 0x9D, 0, 8},
      {"Home", "\x1b[H", 0x47, 0xE0, 0},
      {"End", "\x1bOF", 0x4F, 0xE0, 0},
      {"Insert", "\x1b[2~", 0x52, 0xE0, 0},
      {"Delete", "\x1b[3~", 0x53, 0xE0, 0},
      {"PgUp", "\x1b[5~", 0x49, 0xE0, 0},
      {"PgDn", "\x1b[6~", 0x51, 0xE0, 0},
      {"Ctrl+Home", "\x1b[1;5H", 0x77, 0xE0, 4},
      {"Ctrl+End", "\x1b[1;5F", 0x75, 0xE0, 4},
      {"Ctrl+Ins", "\x1b[2;5~", 0x92, 0xE0, 4},
      {"Ctrl+Del", "\x1b[3;5~", 0x93, 0xE0, 4},
      {"Ctrl+PgUp", "\x1b[5;5~", 0x84, 0xE0, 4},
      {"Ctrl+PgDn", "\x1b[6;5~", 0x76, 0xE0, 4},
      {"Shift+PgDn", "\x1b[6;2~", 0x51, 0xE0, 1},
      {"keypad *", "\x1bOj", 0x37, '*', 0},
      {"keypad -", "\x1bOm", 0x4A, '-', 0},
      {"keypad +", "\x1bOk", 0x4E, '+', 0},
      {"keypad /", "\x1bOo", 0xE0, '/', 0},
      {"keypad 5", "\x1bOE", 0x4C, 0, 0},
      {"keypad 5 (normal mode)", "\x1b[E", 0x4C, 0, 0},
      {"keypad Enter", "\x1bOM", 0x1C, 0x0D, 0},
      {"keypad 7 with NumLock", "\x1bOw", 0x47, '7', 0},
      {"Ctrl+keypad -", "\x1bO5m", 0x8E, 0, 4},
      {"Ctrl+keypad 5", "\x1b[1;5E", 0x8F, 0, 4},
      {"Ctrl+keypad +", "\x1bO5k", 0x90, 0, 4},
      {"Ctrl+keypad /", "\x1bO5o", 0x95, 0, 4},
      {"Ctrl+keypad *", "\x1bO5j", 0x96, 0, 4},
      {"Alt+keypad /", "\x1bO3o", 0xA4, 0, 8},
      {"Alt+keypad Enter", "\x1bO3M", 0xA6, 0, 8},
      {"F13 (VT220)", "\x1b[25~", 0xA7, 0, 0},
      {"F17 (VT220)", "\x1b[31~", 0xB7, 0, 0},
  }, KeyboardLayout::Us, TerminalFlavor::Xterm);
  // clang-format on
}

// The form is Esc [ 27 ; modifiers ; character ~, where modifiers is 1 plus Shift 1, Alt 2, Ctrl
// 4. So 6 is 1+1+4, Ctrl+Shift, and must come out as shift state 5; 7 is 1+2+4, Ctrl+Alt, state
// 12. The scan code keeps keys apart that share a character: Ctrl+[ gives 1Bh at scan 1Ah, not at
// the Esc key's 01h. The last row has the other form, character ; modifiers u.
TEST(KeyDecoder, ModifyOtherKeys) {
  // clang-format off
  expectTable({
      {"Ctrl+a", "\x1b[27;5;97~", 0x1E, 0x01, 4},
      {"Alt+a", "\x1b[27;3;97~", 0x1E, 0x00, 8},
      {"Ctrl+Shift+A", "\x1b[27;6;65~", 0x1E, 0x01, 5},
      {"Ctrl+Alt+x", "\x1b[27;7;120~", 0x2D, 0x00, 12},
      {"Ctrl+Enter", "\x1b[27;5;13~", 0x1C, 0x0A, 4},
      {"Alt+Enter", "\x1b[27;3;13~", 0x1C, 0x00, 8},
      {"Ctrl+Tab", "\x1b[27;5;9~", 0x94, 0x00, 4},
      {"Alt+Tab", "\x1b[27;3;9~", 0xA5, 0x00, 8},
      {"Ctrl+Backspace", "\x1b[27;5;127~", 0x0E, 0x7F, 4},
      {"Ctrl+1", "\x1b[27;5;49~", 0x02, 0x00, 4},
      {"Alt+1", "\x1b[27;3;49~", 0x78, 0x00, 8},
      {"Alt+0", "\x1b[27;3;48~", 0x81, 0x00, 8},
      {"Ctrl+[", "\x1b[27;5;91~", 0x1A, 0x1B, 4},
      {"Ctrl+h (not Backspace)", "\x1b[27;5;104~", 0x23, 0x08, 4},
      {"Shift+Space", "\x1b[27;2;32~", 0x39, ' ', 1},
      {"formatOtherKeys 1", "\x1b[97;5u", 0x1E, 0x01, 4},
  }, KeyboardLayout::Us, TerminalFlavor::Xterm);
  // clang-format on
}

// The first field may hold key:shifted:base, the second modifiers:event, the third the text.
// Shift+a must come out the same whether the "A" is given as text, given as the shifted key or not
// given at all. In 1092::97 the base 97 supplies the scan code of the a key, while the character
// stays 0. Keypad Home has character 0 here, unlike the E0h of the Home key in the xterm table.
TEST(KeyDecoder, KittyProtocol) {
  // clang-format off
  expectTable({
      {"a", "\x1b[97u", 0x1E, 'a', 0},
      {"Shift+a with text", "\x1b[97;2;65u", 0x1E, 'A', 1},
      {"Shift+a with shifted key", "\x1b[97:65;2u", 0x1E, 'A', 1},
      {"Shift+a bare", "\x1b[97;2u", 0x1E, 'A', 1},
      {"Ctrl+a", "\x1b[97;5u", 0x1E, 0x01, 4},
      {"Alt+a", "\x1b[97;3u", 0x1E, 0x00, 8},
      {"Ctrl+Alt+Shift+a", "\x1b[97;8u", 0x1E, 0x00, 13},
      {"repeat", "\x1b[97;1:2u", 0x1E, 'a', 0},
      {"Esc", "\x1b[27u", 0x01, 0x1B, 0},
      {"Enter", "\x1b[13u", 0x1C, 0x0D, 0},
      {"Tab", "\x1b[9u", 0x0F, 0x09, 0},
      {"Backspace", "\x1b[127u", 0x0E, 0x08, 0},
      {"Ctrl+Up with event type", "\x1b[1;5:1A", 0x8D, 0xE0, 4},
      {"F3", "\x1b[13~", 0x3D, 0, 0},
      {"Ctrl+F1", "\x1b[1;5P", 0x5E, 0, 4},
      {"keypad 5 (begin)", "\x1b[57427u", 0x4C, 0, 0},
      {"Ctrl+keypad -", "\x1b[57412;5u", 0x8E, 0, 4},
      {"Ctrl+keypad 5", "\x1b[57427;5u", 0x8F, 0, 4},
      {"Ctrl+keypad +", "\x1b[57413;5u", 0x90, 0, 4},
      {"Ctrl+keypad /", "\x1b[57410;5u", 0x95, 0, 4},
      {"Ctrl+keypad *", "\x1b[57411;5u", 0x96, 0, 4},
      {"Alt+keypad /", "\x1b[57410;3u", 0xA4, 0, 8},
      {"Alt+keypad Enter", "\x1b[57414;3u", 0xA6, 0, 8},
      {"keypad Home", "\x1b[57423u", 0x47, 0, 0},
      {"keypad 7", "\x1b[57406u", 0x47, '7', 0},
      {"keypad .", "\x1b[57409u", 0x53, '.', 0},
      {"Num Lock", "\x1b[57360u", 0x45, 0, 0},
      {"Scroll Lock", "\x1b[57359u", 0x46, 0, 0},
      {"F13", "\x1b[57376u", 0xA7, 0, 0},
      {"F14", "\x1b[57377u", 0xAB, 0, 0},
      {"F15", "\x1b[57378u", 0xAF, 0, 0},
      {"F16", "\x1b[57379u", 0xB6, 0, 0},
      {"F17", "\x1b[57380u", 0xB7, 0, 0},
      {"Cyrillic key on the a position", "\x1b[1092::97u", 0x1E, 0, 0},
  }, KeyboardLayout::Us, TerminalFlavor::Xterm);
  // clang-format on
}

// Follows the modifier keys through press and release. Modifier events change only the held state
// and queue no keystroke, so the first key that next() returns is the Down press.
TEST(KeyDecoder, KittyReleasesGiveTheHeldState) {
  KeyDecoder d(KeyboardLayout::Us, TerminalFlavor::Xterm, 437);
  // A decoder cannot tell at the start whether the terminal reports releases; the first event of a
  // modifier key settles it.
  EXPECT_FALSE(d.releasesKnown());
  d.feed("\x1b[57441;2u");  // left Shift down
  EXPECT_TRUE(d.releasesKnown());
  EXPECT_EQ(d.heldShiftState(), shift::LeftShift);
  d.feed("\x1b[57442;6u");  // left Ctrl down
  EXPECT_EQ(d.heldShiftState(), shift::LeftShift | shift::Ctrl);
  // Event type 3 marks a release. Two sequences go in but a single key may come out, or each arrow
  // press would count twice.
  d.feed("\x1b[1;6B\x1b[1;6:3B");  // Ctrl+Shift+Down, press and release
  auto k = d.next();
  ASSERT_TRUE(k);
  EXPECT_EQ(*k, (Keystroke{0x91, 0xE0, 5}));
  EXPECT_FALSE(d.next());
  // Shift goes up while Ctrl is still down (modifiers 5 = 1+4), then Ctrl (modifiers 1, nothing
  // held), which must leave the state at 0.
  d.feed("\x1b[57441;5:3u\x1b[57442;1:3u");
  EXPECT_EQ(d.heldShiftState(), 0);
  EXPECT_FALSE(d.next());
}

// Shows why the flavor has to be known: Esc [25~ is F13 for xterm, Shift+F3 for rxvt and Shift+F1
// for the Linux console, and Esc [34~ is Shift+F10 or Shift+F8. In rxvt the ending carries the
// modifier: $ for Shift, ^ for Ctrl, and for arrows a small letter, after [ with Shift and after O
// with Ctrl.
TEST(KeyDecoder, RxvtAndLinuxConsole) {
  // clang-format off
  expectTable({
      {"F1", "\x1b[11~", 0x3B, 0, 0},
      {"Shift+F3", "\x1b[25~", 0x56, 0, 1},
      {"Shift+F10", "\x1b[34~", 0x5D, 0, 1},
      {"Shift+F11", "\x1b[23$", 0x87, 0, 1},
      {"Ctrl+F1", "\x1b[11^", 0x5E, 0, 4},
      {"Ctrl+Up", "\x1bOa", 0x8D, 0xE0, 4},
      {"Shift+Up", "\x1b[a", 0x48, 0xE0, 1},
      {"Alt+Up", "\x1b\x1b[A", 0x98, 0, 8},
      {"Home", "\x1b[7~", 0x47, 0xE0, 0},
      {"Ctrl+Home", "\x1b[7^", 0x77, 0xE0, 4},
  }, KeyboardLayout::Us, TerminalFlavor::Rxvt);
  // clang-format on
  // clang-format off
  expectTable({
      {"F1", "\x1b[[A", 0x3B, 0, 0},
      {"F5", "\x1b[[E", 0x3F, 0, 0},
      {"Shift+F1", "\x1b[25~", 0x54, 0, 1},
      {"Shift+F8", "\x1b[34~", 0x5B, 0, 1},
      {"Home", "\x1b[1~", 0x47, 0xE0, 0},
      {"End", "\x1b[4~", 0x4F, 0xE0, 0},
  }, KeyboardLayout::Us, TerminalFlavor::Linux);
  // clang-format on
}

// A plain character is traced back to the key that types it, so scan code and shift depend on the
// layout: "=" is Shift with 0Ch here but 0Dh alone on the US layout. In the kitty row the base 91
// names a position, not a character: the US "[" key, scan 1Ah, which types "@" here. The US table
// at the end guards against one layout's keys leaking into the other.
TEST(KeyDecoder, JapaneseLayout) {
  // clang-format off
  expectTable({
      {"^", "^", 0x0D, '^', 0},
      {"~", "~", 0x0D, '~', 1},
      {"@", "@", 0x1A, '@', 0},
      {"`", "`", 0x1A, '`', 1},
      {"[", "[", 0x1B, '[', 0},
      {";", ";", 0x27, ';', 0},
      {"+", "+", 0x27, '+', 1},
      {":", ":", 0x28, ':', 0},
      {"*", "*", 0x28, '*', 1},
      {"]", "]", 0x2B, ']', 0},
      {"yen key", "\\", 0x7D, '\\', 0},
      {"|", "|", 0x7D, '|', 1},
      {"ro key", "_", 0x73, '_', 1},
      {"=", "=", 0x0C, '=', 1},
      {"\"", "\"", 0x03, '"', 1},
      {"'", "'", 0x08, '\'', 1},
      {"kitty @ on the US [ position", "\x1b[64::91u", 0x1A, '@', 0},
  }, KeyboardLayout::Jp, TerminalFlavor::Xterm);
  // clang-format on
  // clang-format off
  expectTable({
      {"[", "[", 0x1A, '[', 0},
      {"]", "]", 0x1B, ']', 0},
      {"'", "'", 0x28, '\'', 0},
      {"`", "`", 0x29, '`', 0},
      {"=", "=", 0x0D, '=', 0},
  }, KeyboardLayout::Us, TerminalFlavor::Xterm);
  // clang-format on
}

// Characters outside ASCII come with scan code 0 and their code page bytes. A double-byte
// character makes two keystrokes, lead byte first: 82h, then A0h.
TEST(KeyDecoder, TypedCharactersInTheCodePage) {
  EXPECT_EQ(decode("\xc3\xa9"), (std::vector<Keystroke>{{0, 0x82, 0}}));  // é
  EXPECT_EQ(decode("\xe3\x81\x82", KeyboardLayout::Jp, TerminalFlavor::Xterm, 932),
            (std::vector<Keystroke>{{0, 0x82, 0}, {0, 0xA0, 0}}));  // あ
  EXPECT_EQ(decode("\xef\xbd\xb1", KeyboardLayout::Jp, TerminalFlavor::Xterm, 932),
            (std::vector<Keystroke>{{0, 0xB1, 0}}));  // half-width ｱ
  // A character the code page lacks gives no key at all, not a substitute.
  EXPECT_TRUE(decode("\xe4\xba\x9c").empty());        // 亜 has no code page 437 byte
  EXPECT_TRUE(decode("\xff\xfe").empty());            // not UTF-8
}

// No time-out is called here: the bytes that complete the sequence must release the key by
// themselves.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
  KeyDecoder d(KeyboardLayout::Us, TerminalFlavor::Xterm, 437);
  d.feed("\x1b");
  EXPECT_TRUE(d.waitingForMore());
  EXPECT_FALSE(d.next());
  d.feed("[1;");
  EXPECT_FALSE(d.next());
  // The "5A" ends the sequence begun two reads earlier, Esc [1;5A or Ctrl+Up; the "x" in the same
  // read must still become a key of its own.
  d.feed("5Ax");
  EXPECT_EQ(d.next(), (Keystroke{0x8D, 0xE0, 4}));
  EXPECT_EQ(d.next(), (Keystroke{0x2D, 'x', 0}));
  EXPECT_FALSE(d.waitingForMore());
}

// Esc before a byte that starts no sequence is the Esc key, and the byte a
// key of its own, however fast it came: Esc then q of a script or a quick
// typist. Only "[", "O" and a second Esc wait for what follows, and when
// nothing does, the Esc stands alone there too.
TEST(KeyDecoder, EscAndAKeyAtOnceAreTwoKeys) {
  const Keystroke esc{0x01, 0x1B, 0};
  struct Case {
    const char* name;
    // The row "\x1b" "A" is written as two literals because a hex escape takes every hex digit
    // after it: "\x1bA" would be a single escape, not Esc and A.
    std::string bytes;
    // The third byte decides what two Escs mean: with "q" they are two Esc keys and a q, with "[B"
    // the first turns the arrow into Alt+Down.
    std::vector<Keystroke> keys;
    KeyboardLayout layout = KeyboardLayout::Us;
  };
  // clang-format off
  const Case cases[] = {
      {"Esc q", "\x1bq", {esc, {0x10, 'q', 0}}},
      {"Esc Shift+A", "\x1b" "A", {esc, {0x1E, 'A', 1}}},
      {"Esc Ctrl+A", "\x1b\x01", {esc, {0x1E, 0x01, 4}}},
      {"Esc Enter", "\x1b\r", {esc, {0x1C, 0x0D, 0}}},
      {"Esc Space", "\x1b ", {esc, {0x39, ' ', 0}}},
      {"Esc e-acute", "\x1b\xc3\xa9", {esc, {0, 0x82, 0}}},
      {"Esc @ of the Japanese layout", "\x1b@", {esc, {0x1A, '@', 0}}, KeyboardLayout::Jp},
      {"Esc [ after the time-out", "\x1b[", {esc, {0x1A, '[', 0}}},
      {"Esc O after the time-out", "\x1bO", {esc, {0x18, 'O', 1}}},
      {"Esc Esc q", "\x1b\x1bq", {esc, esc, {0x10, 'q', 0}}},
      {"Esc before a sequence: Alt+Down", "\x1b\x1b[B", {{0xA0, 0, 8}}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes, c.layout), c.keys) << c.name;
}

// Only a sequence's start waits: Esc and a key are read at once, without
// a time-out.
TEST(KeyDecoder, OnlyTheStartOfASequenceWaitsForMore) {
  KeyDecoder d(KeyboardLayout::Us, TerminalFlavor::Xterm, 437);
  d.feed("\x1bq");
  EXPECT_FALSE(d.waitingForMore());
  EXPECT_EQ(d.next(), (Keystroke{0x01, 0x1B, 0}));
  EXPECT_EQ(d.next(), (Keystroke{0x10, 'q', 0}));
  // Each of these could still grow into a sequence, so the decoder must report that it waits and
  // give out nothing.
  for (std::string_view start : {"\x1b", "\x1b[", "\x1bO", "\x1b\x1b", "\x1b[1;5"}) {
    d.feed(start);
    EXPECT_TRUE(d.waitingForMore()) << start.size();
    EXPECT_FALSE(d.next());
    // Without this the next start would join the bytes still held: Esc and then Esc [ would be
    // read as Esc Esc [.
    d.clear();
  }
}

// Esc Esc may begin an Alt sequence, so both are held; when the time-out finds nothing more,
// neither may be lost or turned into Alt.
TEST(KeyDecoder, TwoQuickEscsAreTwoEscs) {
  EXPECT_EQ(decode("\x1b\x1b"), (std::vector<Keystroke>{{0x01, 0x1B, 0}, {0x01, 0x1B, 0}}));
}

// A dropped sequence has to vanish whole: if only its start were skipped, its digits and final
// letter would arrive as typed keys.
TEST(KeyDecoder, ReportsAndUnknownSequencesAreDropped) {
  EXPECT_TRUE(decode("\x1b[?1;2c").empty());    // device attributes
  EXPECT_TRUE(decode("\x1b[?31u").empty());     // kitty flags
  EXPECT_TRUE(decode("\x1b[200~").empty());     // paste bracket
  EXPECT_TRUE(decode("\x1b[97;1:3u").empty());  // a release
  // The unknown final byte X still ends the sequence, so the "q" behind it is read as usual.
  EXPECT_EQ(decode("\x1b[99Xq"), (std::vector<Keystroke>{{0x10, 'q', 0}}));
}

TEST(KeyDecoder, ArbitraryBytesNeverStall) {
  std::string noise;
  // 7919 is odd, so the low byte runs through all 256 values before it repeats: 0Dh, FCh, EBh and
  // so on, 16 rounds in 4096 bytes. The noise is the same on every run, and the largest product,
  // about 32 million, fits an int.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) & 0xFF);
  KeyDecoder d(KeyboardLayout::Jp, TerminalFlavor::Xterm, 932);
  d.feed(noise);
  // The noise may end inside a sequence or a character; only after the time-out must nothing be
  // left waiting.
  d.timeout();
  EXPECT_FALSE(d.waitingForMore());
}

// The layout a setting names, else the machine's own: jp on the DOS/V
// machine (kdj), us elsewhere.
TEST(KeyDecoder, TheLayoutComesFromTheSettingElseTheMachine) {
  struct Case {
    const char* value;
    KeyboardLayout fallback, want;
  };
  // The whole word has to match, in either case for "JP": unset, empty, cut short ("j") and longer
  // ("jpx") values take the fallback.
  const Case cases[] = {
      {nullptr, KeyboardLayout::Jp, KeyboardLayout::Jp}, {nullptr, KeyboardLayout::Us, KeyboardLayout::Us},
      {"us", KeyboardLayout::Jp, KeyboardLayout::Us},    {"JP", KeyboardLayout::Us, KeyboardLayout::Jp},
      {"", KeyboardLayout::Jp, KeyboardLayout::Jp},      {"jpx", KeyboardLayout::Us, KeyboardLayout::Us},
      {"j", KeyboardLayout::Us, KeyboardLayout::Us},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyboardLayoutFrom(c.value, c.fallback), c.want) << (c.value ? c.value : "unset");
}

// In a single-byte locale a typed character is its one byte; in ISO 8859
// a C1 byte is no key, in KOI8-R 9Ch is the degree sign.
TEST(KeyDecoder, ASingleByteLocaleTypesOneByteACharacter) {
  struct Case {
    Charset charset;
    const char* typed;
    // The character expected from the first byte typed; the "x" at the end shows that the decoder
    // is in step again.
    int ch;
  } cases[] = {{Charset::Latin1, "\xE9\x85x", 0x82},  // é in code page 437
               {Charset::Latin9, "\xE9\x85x", 0x82},
               {Charset::ofCodeset("iso88592"), "\xE9\x85x", 0x82},
               {Charset::ofCodeset("koi8r"), "\x9Cx", 0xF8}};  // °
  for (const Case& c : cases) {
    KeyDecoder d(KeyboardLayout::Us, TerminalFlavor::Xterm, 437);
    // Has to come before the bytes: read as UTF-8, E9h 85h would be the start of a three-byte
    // character and not an "é".
    d.setCharset(c.charset);
    d.feed(c.typed);
    d.timeout();
    std::vector<Keystroke> keys;
    while (auto k = d.next()) keys.push_back(*k);
    // The first three rows type three bytes but expect two keys, so this count is what proves that
    // 85h was dropped. It also guards the two indexes below, and a failure ends the test without
    // the remaining charsets.
    ASSERT_EQ(keys.size(), 2u) << c.charset.name();
    EXPECT_EQ(keys[0].ch, c.ch) << c.charset.name();
    EXPECT_EQ(keys[1].ch, 'x') << c.charset.name();
  }
}

}  // namespace
}  // namespace kd
