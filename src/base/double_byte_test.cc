/*
 * Pins the byte rules that the Shift-JIS helpers rest on: which bytes lead a pair, where a
 * character may start, and when 5Ch is a backslash of its own. The two backslash tests run the
 * same bytes with the double-byte flag on and off, so the pair 95h 5Ch must change its meaning
 * with the flag alone.
 */
#include "base/double_byte.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(LeadBytes, AreTheShiftJisRanges) {
  EXPECT_FALSE(IsLeadByte(0x80));
  EXPECT_TRUE(IsLeadByte(0x81));
  EXPECT_TRUE(IsLeadByte(0x9F));
  EXPECT_FALSE(IsLeadByte(0xA0));
  EXPECT_FALSE(IsLeadByte(0xDF));
  EXPECT_TRUE(IsLeadByte(0xE0));
  EXPECT_TRUE(IsLeadByte(0xFC));
  EXPECT_FALSE(IsLeadByte(0xFD));
}

// The pairs start at 1 and 3. Position 4 has one lead byte right before it, an odd count, so it is
// inside a pair; position 5 has two, so Z starts a character.
TEST(CharBoundaryTest, CountsLeadBytesBackwards) {
  std::string_view text = "A\x95\x5C\x81\x81Z";
  EXPECT_TRUE(IsCharBoundary(text, 1));
  EXPECT_FALSE(IsCharBoundary(text, 2));
  EXPECT_TRUE(IsCharBoundary(text, 3));
  EXPECT_FALSE(IsCharBoundary(text, 4));
  EXPECT_TRUE(IsCharBoundary(text, 5));
}

TEST(EndsInBackslashTest, ASecondByteOf5ChIsNoSeparator) {
  struct Case {
    std::string_view text;
    bool doubleByte, ends;
  };
  const Case cases[] = {
      {"C:\\", true, true},
      {"C:\\\x95\x5C", true, false},
      {"C:\\\x95\x5C", false, true},
      {"C:\\\x95\x5C\\", true, true},
      {"", true, false},
      {"\x95", true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(EndsInBackslash(c.text, c.doubleByte), c.ends) << c.text;
}

TEST(AfterLastBackslashTest, ASecondByteOf5ChIsNoSeparator) {
  struct Case {
    std::string_view path;
    bool doubleByte;
    std::size_t cut;
  };
  const Case cases[] = {
      {"C:\\A\\B.TXT", false, 5},
      {"C:\\A\\B.TXT", true, 5},
      {"C:\\A\\", false, 5},
      {"B.TXT", false, 0},
      {"", false, 0},
      {"", true, 0},
      {"C:\\\x95\x5C", true, 3},
      {"C:\\\x95\x5C", false, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(AfterLastBackslash(c.path, c.doubleByte), c.cut) << c.path;
}

}  // namespace
}  // namespace kd
