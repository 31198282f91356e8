/*
 * Tests the choice of entry on made-up lists, then the whole lookup on a real directory.
 */
#include "machine/dos/folded_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "param_name.h"

namespace kd::dos_detail {
namespace {

struct FoldCase {
  const char* about;
  std::vector<NamedEntry> entries;
  const char* name;
  ino_t inode;
  std::optional<std::string> taken;
};

class FoldedName : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldedName, IsTheEntryTheFileSystemGaveForTheName) {
  const FoldCase& c = GetParam();
  EXPECT_EQ(foldedName(c.entries, c.name, c.inode), c.taken) << c.about;
}

// In the second case ReadMe matches by letters first, but README has inode 7 and wins. In the
// fourth, 40 and 41 differ, so the letters alone give Dir.
INSTANTIATE_TEST_SUITE_P(
    Cases, FoldedName,
    ::testing::Values(
        FoldCase{"the entry of the inode", {{"a.txt", 5}, {"README", 7}}, "readme", 7, "README"},
        FoldCase{"the inode decides over the letters", {{"ReadMe", 6}, {"README", 7}}, "readme", 7, "README"},
        FoldCase{
            "the name itself is there: no other", {{"README", 7}, {"readme", 7}}, "readme", 7, std::nullopt},
        FoldCase{"inodes made up per look: the letters", {{"Dir", 40}}, "dir", 41, "Dir"},
        FoldCase{"nothing alike", {{"other", 3}}, "readme", 9, std::nullopt}),
    [](const auto& info) { return ParamName(info.param.about); });

TEST(EntryTakenFor, ACaseSensitiveDirectoryTakesNoNameForAnother) {
  // An array, as mkdtemp writes the final name into it.
  char dir[] = "/tmp/folded-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string d = dir;
  std::ofstream(d + "/README") << "upper";
  // Relies on /tmp telling case apart: lstat finds no "readme". The next call does find its name,
  // and the exact match gives none.
  EXPECT_EQ(entryTakenFor(d, "readme"), std::nullopt);
  EXPECT_EQ(entryTakenFor(d, "README"), std::nullopt);
  std::filesystem::remove_all(d);
}

}  // namespace
}  // namespace kd::dos_detail
