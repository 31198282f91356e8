#include "machine/memory/memory.h"

#include <gtest/gtest.h>

namespace kd {

TEST(Memory, StartsZeroedAndAddressesBySegmentAndOffset) {
  Memory m;
  for (std::size_t i = 0; i < Memory::kSize; i += 4093) EXPECT_EQ(m.base()[i], 0);
  *m.at(0x1234, 0x0010) = 0xAB;
  EXPECT_EQ(*m.at(0x1235, 0x0000), 0xAB);  // 1234:0010 and 1235:0000 are one byte
  EXPECT_EQ(m.base()[0x12350], 0xAB);
}

TEST(Memory, ReachesTheTopOfTheHighMemoryArea) {
  Memory m;
  *m.at(0xFFFF, 0xFFFF) = 1;  // 10FFEFh: the last byte a far pointer reaches
  EXPECT_EQ(m.base()[0x10FFEF], 1);
}

}  // namespace kd
