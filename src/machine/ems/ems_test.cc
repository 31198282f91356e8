/*
 * Tests the expanded-memory manager by writing through the page frame and remapping it, so the
 * bytes seen are those a program would see. The fixture gives each of its tests a manager of 8
 * pages with 6 held by one handle; the last two tests build their own. Most checks turn on where
 * bytes live: in the backing page, not in the frame.
 */
#include "machine/ems/ems.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kd {
namespace {

// Segments count 16 bytes each, so 400h apart is 16 KiB, one physical page.
constexpr std::uint16_t kPage0 = Memory::kFrameSegment, kPage1 = Memory::kFrameSegment + 0x400;

struct EmsTest : ::testing::Test {
  // Declared before ems so that it is destroyed after it: the manager's destructor still remaps
  // the frame inside this memory.
  Memory memory;
  Ems ems{memory, 8};
  std::uint16_t handle = 0;
  // Leaves 2 of the 8 pages free, which the counts and the second handles below rely on.
  void SetUp() override { ASSERT_EQ(ems.allocate(6, handle), ems_status::Ok); }
  std::uint8_t map(std::uint16_t logical, std::uint16_t segment) {
    EmsMapPair pair{logical, segment};
    return ems.mapMultiple(handle, &pair, 1);
  }
  char* frame(std::uint16_t segment) { return reinterpret_cast<char*>(memory.at(segment)); }
};

TEST_F(EmsTest, WhatIsMappedOutIsNotVisibleInTheFrame) {
  ASSERT_EQ(map(0, kPage0), ems_status::Ok);
  std::strcpy(frame(kPage0), "page A");
  ASSERT_EQ(map(1, kPage0), ems_status::Ok);
  EXPECT_STRNE(frame(kPage0), "page A");
  std::strcpy(frame(kPage0), "page B");
  ASSERT_EQ(map(0, kPage0), ems_status::Ok);
  EXPECT_STREQ(frame(kPage0), "page A");
  // Page 1 was written through the first physical page and must show the same bytes in the second.
  ASSERT_EQ(map(1, kPage1), ems_status::Ok);
  EXPECT_STREQ(frame(kPage1), "page B");
}

TEST_F(EmsTest, UnmappingEmptiesThePhysicalPage) {
  ASSERT_EQ(map(2, kPage1), ems_status::Ok);
  std::strcpy(frame(kPage1), "listing");
  ASSERT_EQ(map(0xFFFF, kPage1), ems_status::Ok);
  // An unmapped physical page is fresh zeroed memory; "listing" stays in logical page 2 and
  // returns when that is mapped.
  EXPECT_EQ(frame(kPage1)[0], 0);
  ASSERT_EQ(map(2, kPage1), ems_status::Ok);
  EXPECT_STREQ(frame(kPage1), "listing");
}

TEST_F(EmsTest, OnePageMappedTwiceShowsTheSameBytes) {
  EmsMapPair pairs[] = {{3, kPage0}, {3, kPage1}};
  ASSERT_EQ(ems.mapMultiple(handle, pairs, 2), ems_status::Ok);
  frame(kPage0)[100] = 'x';
  EXPECT_EQ(frame(kPage1)[100], 'x');
}

TEST_F(EmsTest, CountsPagesAndAllocationStatus) {
  std::uint16_t free = 0, total = 0, other = 0;
  ASSERT_EQ(ems.pageCounts(free, total), ems_status::Ok);
  EXPECT_EQ(free, 2);
  EXPECT_EQ(total, 8);
  EXPECT_EQ(ems.allocate(0, other), ems_status::ZeroPages);
  // 9 exceeds the total of 8, while 3 fits the total but not the 2 free, hence two different
  // statuses.
  EXPECT_EQ(ems.allocate(9, other), ems_status::NotEnoughPages);
  EXPECT_EQ(ems.allocate(3, other), ems_status::NoFreePages);
  ASSERT_EQ(ems.release(handle), ems_status::Ok);
  ems.pageCounts(free, total);
  EXPECT_EQ(free, 8);
  EXPECT_EQ(ems.release(handle), ems_status::InvalidHandle);
}

TEST_F(EmsTest, ReleasedPagesComeBackEmpty) {
  map(0, kPage0);
  std::strcpy(frame(kPage0), "secret");
  ASSERT_EQ(ems.release(handle), ems_status::Ok);
  EXPECT_EQ(frame(kPage0)[0], 0);
  // Taking all 8 pages makes sure the one that held the text is among them, whatever order they
  // are handed out in.
  ASSERT_EQ(ems.allocate(8, handle), ems_status::Ok);
  for (std::uint16_t p = 0; p < 8; ++p) {
    map(p, kPage0);
    EXPECT_EQ(frame(kPage0)[0], 0) << p;
  }
}

TEST_F(EmsTest, ReleasingAHandleLeavesOtherHandlesPagesMapped) {
  std::uint16_t other = 0;
  ASSERT_EQ(ems.allocate(1, other), ems_status::Ok);
  EmsMapPair pair{0, kPage1};
  ASSERT_EQ(ems.mapMultiple(other, &pair, 1), ems_status::Ok);
  std::strcpy(frame(kPage1), "other's");
  map(0, kPage0);
  ASSERT_EQ(ems.release(handle), ems_status::Ok);
  // Release clears only the physical pages that show one of the handle's own backing pages.
  EXPECT_STREQ(frame(kPage1), "other's");
}

TEST_F(EmsTest, MapTableWithABadPairChangesNothing) {
  map(0, kPage0);
  std::strcpy(frame(kPage0), "kept");
  struct Case {
    EmsMapPair bad;
    std::uint8_t status;
  };
  // The handle has logical pages 0 to 5, so 6 is one too far. Offset 1000h would be physical page
  // 4, past the last, and 10h is not on a page boundary.
  for (Case c :
       {Case{{6, kPage1}, ems_status::LogicalPageRange}, Case{{1, 0xD000}, ems_status::PhysicalPageRange},
        Case{{1, Memory::kFrameSegment + 0x1000}, ems_status::PhysicalPageRange},
        Case{{1, Memory::kFrameSegment + 0x10}, ems_status::PhysicalPageRange}}) {
    // The good pair comes first: mapping while checking would already have replaced "kept".
    EmsMapPair pairs[] = {{1, kPage0}, c.bad};
    EXPECT_EQ(ems.mapMultiple(handle, pairs, 2), c.status);
    EXPECT_STREQ(frame(kPage0), "kept");
  }
  // The handle is checked before the table, which is not read at all with a count of 0.
  EXPECT_EQ(ems.mapMultiple(77, nullptr, 0), ems_status::InvalidHandle);
}

TEST_F(EmsTest, NamesAreUniqueAmongHandles) {
  std::uint16_t other = 0;
  ASSERT_EQ(ems.allocate(1, other), ems_status::Ok);
  EXPECT_EQ(ems.setName(handle, "zorva256"), ems_status::Ok);
  EXPECT_EQ(ems.setName(other, "zorva256"), ems_status::DuplicateName);
  EXPECT_EQ(ems.setName(handle, "zorva256"), ems_status::Ok);  // its own name again
  // No room for a terminator: names are 8 raw bytes, so the string is built with an explicit
  // length.
  char name[8];
  ASSERT_EQ(ems.handleName(handle, name), ems_status::Ok);
  EXPECT_EQ(std::string(name, 8), "zorva256");
  EXPECT_EQ(ems.setName(99, "zorva256"), ems_status::InvalidHandle);
}

TEST(Ems, NoPagesMeansNoManager) {
  Memory memory;
  Ems ems(memory, 0);
  std::uint16_t segment = 0, handle = 0;
  EXPECT_FALSE(ems.present());
  EXPECT_NE(ems.pageFrame(segment), ems_status::Ok);
  EXPECT_NE(ems.allocate(1, handle), ems_status::Ok);
}

TEST(Ems, PageFrameIsTheFrameSegment) {
  Memory memory;
  Ems ems(memory, 6);
  std::uint16_t segment = 0;
  ASSERT_EQ(ems.pageFrame(segment), ems_status::Ok);
  EXPECT_EQ(segment, Memory::kFrameSegment);
}

}  // namespace
}  // namespace kd
