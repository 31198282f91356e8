/*
 * Checks where the filer keeps its listing and its two screen buffers: in expanded memory pages
 * mapped into one frame, or in conventional DOS blocks. Options are set before start(), which
 * builds the storage from them; the tests then read the pointers, flags and page tables it left.
 * Listing and screens take turns in the same frame, so a pointer into it is good only while the
 * right pages are mapped. The later tests cover the DOS allocation calls with their error byte,
 * the copy of one window's listing to the other, and the redraw after the DOS screen was shown.
 */
#include "model/listing_storage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/screen.h"
#include "console/window_display.h"
#include "dir/dir_test_fixture.h"
#include "model/dos_memory.h"
#include "model/screen_buffers.h"

namespace kd {
namespace {

using dirtest::DirTest;

class Storage : public DirTest {
 protected:
  std::uint16_t freePages() {
    std::uint16_t free = 0, total = 0;
    machine().ems.pageCounts(free, total);
    return free;
  }
  bool inFrame(FarPtr p) { return p.seg >= Memory::kFrameSegment; }
  bool conventional(FarPtr p) { return p.seg != 0 && p.seg < Memory::kConventionalEnd; }
  // The whole fallback state: no handle is held and all three buffers lie in DOS memory. Segment 0
  // counts as not allocated.
  void expectConventional(const ListingStorage& s) {
    EXPECT_FALSE(s.emsInUse);
    EXPECT_EQ(s.emsHandle, 0);
    EXPECT_TRUE(conventional(s.listing));
    EXPECT_TRUE(conventional(s.dosScreen));
    EXPECT_TRUE(conventional(s.filerScreen));
  }
};

struct EmsCase {
  int rows, columns;
  unsigned pages;  // what the machine has
  // Listing and screens are decided apart, but the screens are never in expanded memory without
  // the listing.
  bool listingInEms, screensInEms;
};

class EmsChoice : public Storage, public ::testing::WithParamInterface<EmsCase> {};

// 80 x 25 needs the six pages of old; a screen past 16 KiB needs two pages
// a buffer; one past 32 KiB leaves the screens in DOS blocks.
TEST_P(EmsChoice, UsesExpandedMemoryOnlyWhenEnoughPagesAreFree) {
  const EmsCase& c = GetParam();
  options.rows = c.rows;
  options.columns = c.columns;
  options.emsPages = c.pages;
  ListingStorage& s = start().storage;
  EXPECT_TRUE(s.emsPresent);
  EXPECT_EQ(s.emsInUse, c.listingInEms);
  EXPECT_EQ(s.screensInEms, c.screensInEms);
  EXPECT_EQ(inFrame(s.listing), c.listingInEms);
  EXPECT_EQ(inFrame(s.dosScreen), c.screensInEms);
  EXPECT_EQ(inFrame(s.filerScreen), c.screensInEms);
  EXPECT_GE(ScreenBufferBytes(filer().storage), std::size_t(c.rows * c.columns * 2));
  // One page is the least a buffer gets: 80 x 25 needs only 4000 bytes and still has 16384.
  EXPECT_GE(ScreenBufferBytes(filer().storage), 16384u);
  if (c.listingInEms) {
    // Each row that uses expanded memory offers exactly the pages needed, so a page left over
    // would mean that too few were allocated.
    EXPECT_EQ(freePages(), 0u);
  }
}

// The listing takes four pages of 16 KiB. 80 x 25 adds one page a screen, 4 + 2 = 6; 200 x 60 is
// 24000 bytes a screen, so two pages each, 4 + 4 = 8; 300 x 100 is 60000 bytes, so only the
// listing's four are asked for. With 7 pages at 200 x 60 the listing alone would fit, yet
// everything goes to DOS blocks.
INSTANTIATE_TEST_SUITE_P(Table, EmsChoice,
                         ::testing::Values(EmsCase{25, 80, 6, true, true}, EmsCase{25, 80, 5, false, false},
                                           EmsCase{37, 100, 6, true, true}, EmsCase{60, 200, 8, true, true},
                                           EmsCase{60, 200, 7, false, false},
                                           EmsCase{100, 300, 4, true, false},
                                           EmsCase{100, 300, 3, false, false}),
                         [](const auto& info) {
                           const EmsCase& c = info.param;
                           return std::to_string(c.columns) + "x" + std::to_string(c.rows) + "With" +
                                  std::to_string(c.pages) + "Pages";
                         });

TEST_F(Storage, HandleIsNamedAndTablesPointIntoTheFrame) {
  options.emsPages = 16;
  ListingStorage& s = start().storage;
  ASSERT_TRUE(s.emsInUse);
  // The handle name fills all eight bytes with no terminator, so the comparison has to give the
  // length.
  char name[8] = {};
  EXPECT_EQ(machine().ems.handleName(s.emsHandle, name), ems_status::Ok);
  EXPECT_EQ(std::string_view(name, 8), "zorva256");
  EXPECT_EQ(s.frameSegment, Memory::kFrameSegment);
  EXPECT_EQ(s.screensPairs, 2);
  for (int p = 0; p < 4; ++p) {
    // A page of 16 KiB is 0x400 paragraphs, so page 3 of the frame starts at frameSegment + 0xC00.
    std::uint16_t seg = std::uint16_t(s.frameSegment + 0x400 * p);
    // Logical pages 0 and 1 belong to the screens, so the listing has 2 to 5.
    EXPECT_EQ(s.listingTable[p].logical, 2 + p);
    EXPECT_EQ(s.listingTable[p].segment, seg);
    // Logical page 0xFFFF asks the expanded memory manager to unmap that page of the frame.
    EXPECT_EQ(s.unmapTable[p].logical, 0xFFFF);
    EXPECT_EQ(s.unmapTable[p].segment, seg);
  }
  EXPECT_EQ(s.screensTable[1].logical, 1);
  EXPECT_EQ(s.filerScreen.seg, s.frameSegment + 0x400);
  // Six of the sixteen pages are taken; the release below has to give back all of them.
  EXPECT_EQ(freePages(), 10u);
  ReleaseListingStorage(filer().storage, filer().machine.ems);
  EXPECT_EQ(freePages(), 16u);
  EXPECT_FALSE(s.emsInUse);
  ReleaseListingStorage(filer().storage, filer().machine.ems);  // a second release does nothing
}

TEST_F(Storage, ConfigurationCanForbidExpandedMemory) {
  options.emsPages = 16;
  start([](Settings& s) { s.switches[sw::UseExpandedMemory] = 0; });
  // The switch stops the use of expanded memory, not its detection, so emsPresent stays true while
  // no page is taken.
  EXPECT_TRUE(filer().storage.emsPresent);
  expectConventional(filer().storage);
  EXPECT_EQ(freePages(), 16u);
}

TEST_F(Storage, WithoutExpandedMemoryThreeDosBlocks) {
  start();
  EXPECT_FALSE(filer().storage.emsPresent);
  expectConventional(filer().storage);
  const ListingStorage& s = filer().storage;
  EXPECT_NE(s.listing.seg, s.dosScreen.seg);
  EXPECT_NE(s.filerScreen.seg, s.dosScreen.seg);
}

TEST_F(Storage, TooLittleDosMemoryEndsWithCodeFive) {
  options.memoryKiB = 64;
  // Caught by hand rather than with EXPECT_THROW, because the exit code has to be read from the
  // exception.
  try {
    start();
    FAIL() << "storage fitted in 64 KiB";
  } catch (const FilerExit& e) {
    EXPECT_EQ(e.code, 5);
  }
}

// What is mapped out is gone from the frame; mapping it back brings it.
TEST_F(Storage, ListingAndScreensShareTheFrame) {
  options.emsPages = 6;
  Filer& f = start();
  MapListing(f.storage, f.machine.ems);
  Entry(f.listings(), kWindow2, 1024).name = "LAST.ONE";
  Entry(f.listings(), kWindow1, 1).name = "FIRST";
  MapScreens(f.storage, f.machine.ems);
  // Both screen buffers are filled to their last byte. If they shared a logical page with the
  // listing, the two names written above would be overwritten.
  std::memset(DosScreenBuffer(f.storage, f.machine.memory).data(), 'D',
              DosScreenBuffer(f.storage, f.machine.memory).size());
  std::memset(FilerScreenBuffer(f.storage, f.machine.memory).data(), 'F',
              FilerScreenBuffer(f.storage, f.machine.memory).size());
  MapListing(f.storage, f.machine.ems);
  EXPECT_EQ(Entry(f.listings(), kWindow1, 1).name, "FIRST");
  EXPECT_EQ(Entry(f.listings(), kWindow2, 1024).name, "LAST.ONE");
  UnmapPages(f.storage, f.machine.ems);
  EXPECT_NE(Entry(f.listings(), kWindow1, 1).name, "FIRST");
  MapScreens(f.storage, f.machine.ems);
  EXPECT_EQ(DosScreenBuffer(f.storage, f.machine.memory)[0], 'D');
  EXPECT_EQ(FilerScreenBuffer(f.storage, f.machine.memory).back(), 'F');
  EXPECT_EQ(f.storage.emsStatus, ems_status::Ok);
}

TEST_F(Storage, DosAllocAndFreeKeepTheErrorByte) {
  Filer& f = start();
  // The offset starts at 5 so that the 0 expected below can only come from DosAlloc.
  FarPtr block{0x1234, 5};
  ASSERT_TRUE(DosAlloc(f.machine.dos, f.storage, block, 18));
  EXPECT_EQ(block.off, 0);
  EXPECT_EQ(f.storage.dosMemoryError, 0);
  EXPECT_TRUE(DosFree(f.machine.dos, f.storage, block));
  EXPECT_EQ(f.storage.dosMemoryError, 0);
  // Segment 1 is no allocated block, so the free fails and sets the error byte.
  EXPECT_FALSE(DosFree(f.machine.dos, f.storage, FarPtr{0x0001, 0}));
  EXPECT_NE(f.storage.dosMemoryError, 0);
  FarPtr untouched{0x1111, 0};
  EXPECT_FALSE(DosAlloc(f.machine.dos, f.storage, untouched, 0xFFFFFu));
  EXPECT_EQ(f.storage.dosMemoryError, std::uint8_t(DosError::NotEnoughMemory));
  // A failed allocation leaves the caller's pointer as it was; only the error byte tells why.
  EXPECT_EQ(untouched.seg, 0x1111);
  EXPECT_THROW(DosAllocOrExit(f.machine.dos, f.storage, 0xFFFFFu), FilerExit);
}

TEST_F(Storage, CopyListingTakesRecordsAndCounters) {
  options.emsPages = 6;
  Filer& f = start();
  MapListing(f.storage, f.machine.ems);
  Entry(f.listings(), kWindow1, 7).name = "SEVEN";
  Entry(f.listings(), kWindow1, 7).mark = 1;
  f.listingOf(kWindow1).count = 9;
  f.listingOf(kWindow1).top = 3;
  // The listing is unmapped on purpose: CopyListing has to map it itself and leave it mapped,
  // since the entries are read below without another MapListing.
  UnmapPages(f.storage, f.machine.ems);
  CopyListing(f.listings(), kWindow1, kWindow2);
  EXPECT_EQ(Entry(f.listings(), kWindow2, 7).name, "SEVEN");
  EXPECT_EQ(Entry(f.listings(), kWindow2, 7).mark, 1);
  EXPECT_EQ(f.listingOf(kWindow2).count, 9);
  EXPECT_EQ(f.listingOf(kWindow2).top, 3);
}

// The DOS screen shown and the filer's screen back: the next redraw maps
// the listing again and shows the entries, not the screen bytes.
TEST_F(Storage, ListingIsMappedAgainAfterTheDosScreen) {
  options.emsPages = 6;
  makeFile("c/SUB/SHOWN.TXT");
  Filer& f = start();
  SaveDosScreen(f.screens());
  load(kWindow1, "C:\\SUB\\");
  ASSERT_NE(screenRow(8).find("SHOWN"), std::string::npos);
  ShowDosScreen(f.screens());
  EXPECT_EQ(screenRow(8).find("SHOWN"), std::string::npos);
  ShowFilerScreen(f.screens());
  // ShowFilerScreen has already brought the old text back, so the row is blanked first; SHOWN can
  // then only come from DrawWindow reading the listing. writeCell counts rows from 0, screenRow
  // from 1, so 7 and 8 are the same row.
  for (int c = 0; c < 80; ++c) machine().video.writeCell(7, c, ' ', 0x07);
  DrawWindow(f.display(), kWindow1);
  EXPECT_NE(screenRow(8).find("SHOWN"), std::string::npos);
  MapListing(f.storage, f.machine.ems);
  EXPECT_EQ(Entry(f.listings(), kWindow1, 2).name, "SHOWN.TXT");
}

}  // namespace
}  // namespace kd
