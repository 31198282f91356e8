/*
 * Exercises the paragraph allocator through the Dos calls, on a machine whose size is set before
 * boot(). Refusals must report the largest gap left, which the tests work out from the blocks
 * already taken. The same request is then repeated under each strategy to show that it lands in a
 * different gap.
 */
#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class ArenaTest : public DosTest {};

TEST_F(ArenaTest, RunsOutWithErrorEightAndTheLargestBlock) {
  memoryKiB = 64;  // 4096 paragraphs
  boot();
  std::uint16_t a = 0, b = 0, largest = 0;
  ASSERT_EQ(dos->allocate(3000, a, largest), DosError::Ok);
  EXPECT_EQ(dos->allocate(2000, b, largest), DosError::NotEnoughMemory);
  EXPECT_EQ(largest, 4096 - 3000);
  // largest goes in by value as the request and is left alone on success, so b takes all 1096
  // remaining paragraphs.
  ASSERT_EQ(dos->allocate(largest, b, largest), DosError::Ok);
  EXPECT_EQ(dos->allocate(1, b, largest), DosError::NotEnoughMemory);
  EXPECT_EQ(largest, 0);
  EXPECT_EQ(dos->release(a), DosError::Ok);
  EXPECT_EQ(dos->release(a), DosError::InvalidBlock);
  EXPECT_EQ(dos->allocate(3000, a, largest), DosError::Ok);
}

TEST_F(ArenaTest, BlocksLieBelowA000AndAreUsable) {
  boot();
  std::uint16_t seg = 0, largest = 0;
  EXPECT_EQ(dos->allocate(0xFFFF, seg, largest), DosError::NotEnoughMemory);
  EXPECT_EQ(largest, (640 - 100) * 64);  // the default: 640 KiB less the filer's image
  ASSERT_EQ(dos->allocate(largest, seg, largest), DosError::Ok);
  EXPECT_EQ(seg + (640 - 100) * 64, 0xA000);
  std::memset(memory.at(seg), 0xAB, 16);
  EXPECT_EQ(memory.at(seg)[15], 0xAB);
}

TEST_F(ArenaTest, FirstBestAndLastFit) {
  memoryKiB = 64;
  boot();
  std::uint16_t lg = 0, a, b, c, d, e;
  // Make holes of 100 and 50 paragraphs with 1000 free at the top.
  ASSERT_EQ(dos->allocate(100, a, lg), DosError::Ok);
  // The blocks b and d stay in use, so freeing a and c leaves two separate gaps.
  ASSERT_EQ(dos->allocate(10, b, lg), DosError::Ok);
  ASSERT_EQ(dos->allocate(50, c, lg), DosError::Ok);
  ASSERT_EQ(dos->allocate(10, d, lg), DosError::Ok);
  dos->release(a);
  dos->release(c);
  EXPECT_EQ(dos->allocationStrategy(), strategy::FirstFit);
  ASSERT_EQ(dos->allocate(40, e, lg), DosError::Ok);
  EXPECT_EQ(e, a);
  dos->release(e);
  dos->setAllocationStrategy(strategy::BestFit);
  ASSERT_EQ(dos->allocate(40, e, lg), DosError::Ok);
  // Best fit prefers the 50-paragraph gap to the 100-paragraph one below it.
  EXPECT_EQ(e, c);
  dos->release(e);
  dos->setAllocationStrategy(strategy::LastFit);
  ASSERT_EQ(dos->allocate(40, e, lg), DosError::Ok);
  EXPECT_EQ(e, 0xA000 - 40);
  EXPECT_EQ(dos->allocationStrategy(), strategy::LastFit);
}

}  // namespace
}  // namespace kd::testing_dos
