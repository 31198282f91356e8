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
  std::string single = "\x88\x61";
  UpperCaseInPlace(single, false);
  EXPECT_EQ(single, "\x88\x41");
}

}  // namespace
}  // namespace kd
