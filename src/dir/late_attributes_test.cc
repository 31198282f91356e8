#include "dir/late_attributes.h"

#include <gtest/gtest.h>

#include "dir/dir_test_fixture.h"

namespace kd {
namespace {

using dirtest::DirTest;

// A directory of more files than a window shows, two of them hidden by
// their stored attributes: F0005.TXT on the first screen, F0150.TXT far
// below it.
class LateAttributes : public DirTest {
 protected:
  void SetUp() override { makeFiles("c/SUB", 200); }
  void hide(const char* name) {
    ASSERT_EQ(machine().dos.setAttributes(std::string("C:\\SUB\\") + name, attr::Hidden | attr::Archive),
              DosError::Ok);
  }
  // Start-up's load of window 1: the stored bits left for later.
  void startUpLoad() {
    filer().startup.storedBitsLater = true;
    load(kWindow1, "C:\\SUB\\");
    filer().startup.storedBitsLater = false;
  }
  FileEntry* named(std::string_view name) {
    for (int k = 1; k <= listing(kWindow1).count; ++k)
      if (entry(kWindow1, k).name.view() == name) return &entry(kWindow1, k);
    return nullptr;
  }
  int rowOf(std::string_view name) {
    for (int r = 1; r <= machine().video.rows(); ++r)
      if (screenRow(r).find(name) != std::string::npos) return r;
    return 0;
  }
  std::uint8_t colourAt(int row) {
    int column = int(screenRow(row).find("F0"));
    return machine().video.readCell(row - 1, column).attr;
  }
};

// The entry on the screen is drawn with its stored bits; the one below
// gets them once the screen is out, before any key, and keeps them.
TEST_F(LateAttributes, TheShownEntriesFirstTheOthersBeforeTheNextKey) {
  start([](Settings& s) { s.options[opt::SortOrder] = "VDf"; });
  hide("F0005.TXT");
  hide("F0150.TXT");
  startUpLoad();
  ASSERT_NE(named("F0005.TXT"), nullptr);
  ASSERT_NE(named("F0150.TXT"), nullptr);
  EXPECT_EQ(named("F0005.TXT")->attr, attr::Hidden | attr::Archive);
  int row = rowOf("F0005");
  ASSERT_GT(row, 0);
  EXPECT_EQ(colourAt(row), EntryColour(filer().screen, *named("F0005.TXT"), false) & 0xFF);
  EXPECT_NE(colourAt(row), colourAt(rowOf("F0006")));
  EXPECT_EQ(rowOf("F0150"), 0);
  EXPECT_TRUE(machine().dos.storedBitsPending());
  SettleLateAttributes(filer().windowLoad());
  EXPECT_FALSE(machine().dos.storedBitsPending());
  EXPECT_EQ(named("F0150.TXT")->attr, attr::Hidden | attr::Archive);
  EXPECT_EQ(named("F0151.TXT")->attr, attr::Archive);
  load(kWindow1, "C:\\SUB\\");
  EXPECT_EQ(named("F0150.TXT")->attr, attr::Hidden | attr::Archive);
}

// Where the stored bits decide what is listed or where it goes, the first
// load reads them all at once: hidden files hidden, a sort by them.
TEST_F(LateAttributes, NotLaterWhereTheyDecideTheListing) {
  start([](Settings& s) { s.switches[sw::HideHiddenFiles] = 1; });
  hide("F0150.TXT");
  startUpLoad();
  EXPECT_FALSE(machine().dos.storedBitsPending());
  EXPECT_EQ(named("F0150.TXT"), nullptr);
  EXPECT_EQ(listing(kWindow1).fileCount, 199);

  start([](Settings& s) { s.options[opt::SortOrder] = "Hf"; });
  hide("F0150.TXT");
  startUpLoad();
  EXPECT_FALSE(machine().dos.storedBitsPending());
  EXPECT_EQ(entry(kWindow1, 2).name.str(), "F0150.TXT");
  EXPECT_EQ(entry(kWindow1, 2).attr, attr::Hidden | attr::Archive);
}

}  // namespace
}  // namespace kd
