/*
 * Checks the trash functions from the outside: the two pure string helpers against fixed inputs,
 * and moveToTrash against real directories in a temporary tree. The move tests pass the tree's
 * data directory as dataHome, so the trash under test is data/Trash. They inspect results with
 * lstat where a link must not be followed.
 */
#include "machine/dos/trash.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "machine/dos/dos_fixture.h"
#include "param_name.h"

namespace kd::dos_detail {
namespace {

using testing_dos::TempTree;

struct Encoded {
  std::string path, info;
};

class TrashPercent : public ::testing::TestWithParam<Encoded> {};

TEST_P(TrashPercent, KeepsOnlyTheUnreservedBytesAndSlashes) {
  EXPECT_EQ(percentEncoded(GetParam().path), GetParam().info);
}

// Escaping works byte by byte, so the two-byte character C3 A9 becomes %C3%A9, and a literal %
// becomes %25.
INSTANTIATE_TEST_SUITE_P(Paths, TrashPercent,
                         ::testing::Values(Encoded{"/home/ann/a.txt", "/home/ann/a.txt"},
                                           Encoded{"/a b/%.txt", "/a%20b/%25.txt"},
                                           Encoded{"/x/\xC3\xA9t\xC3\xA9", "/x/%C3%A9t%C3%A9"},
                                           Encoded{"/n\nl;$(rm)", "/n%0Al%3B%24%28rm%29"},
                                           Encoded{"/~-_.", "/~-_."}),
                         [](const auto& info) { return ParamName(info.param.path); });

// A relative XDG value is passed over in favour of the home; with no absolute path at all the
// result is empty, which moveToTrash answers with EACCES.
TEST(TrashDataHome, XdgFirstThenHomeNeverARelativePath) {
  EXPECT_EQ(trashDataHome("/x/data", "/home/ann"), "/x/data");
  EXPECT_EQ(trashDataHome("rel/data", "/home/ann"), "/home/ann/.local/share");
  EXPECT_EQ(trashDataHome("", "/home/ann"), "/home/ann/.local/share");
  EXPECT_EQ(trashDataHome("", "relative"), "");
  EXPECT_EQ(trashDataHome("", ""), "");
}

TEST(TrashMove, ALinkGoesAsALinkAndWhatItPointsToStays) {
  TempTree tree;
  tree.dir("data");
  tree.dir("src");
  tree.file("target.txt", "kept");
  ASSERT_EQ(symlink(tree.path("target.txt").c_str(), tree.path("src/link").c_str()), 0);
  ASSERT_EQ(moveToTrash(tree.path("src/link"), tree.path("data"), 0), 0);
  struct stat st {};
  EXPECT_EQ(lstat(tree.path("data/Trash/files/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(lstat(tree.path("target.txt").c_str(), &st), 0);
  EXPECT_EQ(stat(tree.path("data/Trash/info").c_str(), &st), 0);
  // The test never makes Trash itself, so this mode comes from madeDirectory.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(TrashMove, ATrashFolderThatIsALinkIsRefusedAndNothingMoves) {
  TempTree tree;
  tree.dir("data");
  tree.dir("data/Trash");
  tree.dir("elsewhere");
  tree.dir("src");
  tree.file("src/a.txt", "a");
  // madeDirectory accepts this link because stat follows it; the lstat in trashFolders then yields
  // ENOTDIR, before claimName can create a .trashinfo.
  ASSERT_EQ(symlink(tree.path("elsewhere").c_str(), tree.path("data/Trash/files").c_str()), 0);
  EXPECT_NE(moveToTrash(tree.path("src/a.txt"), tree.path("data"), 0), 0);
  struct stat st {};
  EXPECT_EQ(lstat(tree.path("src/a.txt").c_str(), &st), 0);
  EXPECT_NE(lstat(tree.path("data/Trash/info/a.txt.trashinfo").c_str(), &st), 0);
}

}  // namespace
}  // namespace kd::dos_detail
