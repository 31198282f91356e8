/*
 * Checks upper-casing, case-blind comparison and UTF-8 encoding on small tables and single
 * strings, mostly at the edges: bytes above ASCII, pairs whose second byte looks like a letter,
 * and the code points where the encoded length changes.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(UpperCase, SingleByteLetters) {
  std::string s = "readme.txt \x82";
  UpperCaseInPlace(s, false);
  EXPECT_EQ(s, "README.TXT \x82");
  PStr<12> p("abc.d");
  UpperCaseInPlace(p, false);
  EXPECT_EQ(p.str(), "ABC.D");
}

// A second byte that looks like a letter stays; half-width katakana are
// single bytes; a lone lead byte at the end reads nothing past the text.
TEST(UpperCase, DoubleByteTextLeavesSecondBytesAlone) {
  // Some literals are written in two pieces because a hex escape takes in every hex digit that
  // follows, and a letter "a" is one.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\x88\x61"
       "a",
       "\x88\x61"
       "A"},
      {"\xB1\xB2"
       "abc",
       "\xB1\xB2"
       "ABC"},
      {"a\x88", "A\x88"},
  };
  for (Case& c : cases) {
    UpperCaseInPlace(c.in, true);
    EXPECT_EQ(c.in, c.out);
  }
  // The same two bytes as in the first row, now read singly: 61h is a plain "a" and becomes 41h.
  std::string single = "\x88\x61";
  UpperCaseInPlace(single, false);
  EXPECT_EQ(single, "\x88\x41");
}

TEST(SameText, OnlyTheCaseOfAsciiLettersMayDiffer) {
  struct Case {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"F1.DAT", "F1.DAT", true}, {"F1.DAT", "f1.dat", true},  {"", "", true},
      {"F1.DAT", "F1.DA", false}, {"F1.DAT", "F2.DAT", false}, {"[", "{", false},
      {"\x82", "\xA2", false},    {"\x82", "\x82", true},
  };
  // "[" and "{" differ by 20h just as "A" and "a" do, and so do 82h and A2h, so a comparison that
  // merely masked that bit would fail here. Both argument orders are tried.
  for (const Case& c : cases) {
    EXPECT_EQ(SameText(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(SameText(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

}  // namespace
}  // namespace kd

namespace kd {
namespace {

TEST(Utf8, EachLengthAtItsBoundaries) {
  struct Case {
    char32_t cp;
    std::string bytes;
  } cases[] = {{0x41, "A"},
               {0x7F, "\x7F"},
               {0x80, "\xC2\x80"},
               {0x7FF, "\xDF\xBF"},
               {0x800, "\xE0\xA0\x80"},
               {0xFFFF, "\xEF\xBF\xBF"},
               {0x10000, "\xF0\x90\x80\x80"},
               {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const Case& c : cases) {
    // The starting "x" shows that the bytes are appended and what stood in out is kept.
    std::string out = "x";
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << std::uint32_t(c.cp);
  }
}

}  // namespace
}  // namespace kd
