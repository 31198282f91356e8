/*
 * Checks the code page 437 and Shift-JIS tables in both directions, at their edges and at bytes
 * that are easily misread.
 */
#include <gtest/gtest.h>

#include "machine/term/cp437.h"
#include "machine/term/sjis.h"

namespace kd {
namespace {

TEST(Cp437, EveryByteIsAGlyph) {
  EXPECT_EQ(cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0x1B), U'\u2190');
  EXPECT_EQ(cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(cp437ToUnicode(0xFF), U'\u00A0');
  // A control code sent to a terminal would be obeyed, not drawn, so none may come out; A0h is
  // allowed because FFh maps to it.
  for (int b = 0; b < 256; ++b) {
    char32_t cp = cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) << b;
  }
}

TEST(Cp437, TypedCharactersGoBack) {
  EXPECT_EQ(unicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(unicodeToCp437(U'a'), 'a');
  EXPECT_FALSE(unicodeToCp437(U'\u263A'));  // never a control byte from typing
  EXPECT_FALSE(unicodeToCp437(U'亜'));
}

TEST(ShiftJis, PairsSinglesAndLineDrawing) {
  EXPECT_EQ(sjisPairToUnicode(0x88, 0x9F), U'亜');
  EXPECT_EQ(sjisPairToUnicode(0x95, 0x5C), U'表');  // trail byte 5Ch
  // 20h is below the trail byte range, which starts at 40h; 85h 40h is well formed but has no
  // character assigned.
  EXPECT_FALSE(sjisPairToUnicode(0x81, 0x20));
  EXPECT_FALSE(sjisPairToUnicode(0x85, 0x40));
  EXPECT_EQ(sjisSingleToUnicode(0xB1), U'ｱ');
  EXPECT_EQ(sjisSingleToUnicode(0x5C), U'\\');
  EXPECT_EQ(sjisSingleToUnicode(0x01), U'┌');
  EXPECT_EQ(sjisSingleToUnicode(0x02), U'┐');
  EXPECT_EQ(sjisSingleToUnicode(0x03), U'└');
  EXPECT_EQ(sjisSingleToUnicode(0x04), U'┘');
  EXPECT_EQ(sjisSingleToUnicode(0x05), U'│');
  EXPECT_EQ(sjisSingleToUnicode(0x06), U'─');
  // 88h is a lead byte and means nothing alone.
  EXPECT_EQ(sjisSingleToUnicode(0x88), kReplacementChar);
  EXPECT_EQ(unicodeToSjis(U'亜'), "\x88\x9f");
  EXPECT_EQ(unicodeToSjis(U'ｱ'), "\xb1");
}

}  // namespace
}  // namespace kd
