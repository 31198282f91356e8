#include <cstdio>
#include <unistd.h>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

// Walks down the same names come again and again while files are copied:
// what another program does to the directories on the way must still show.
class ResolvedDirsTest : public DosTest {
 protected:
  std::string hostOf(const std::string& dosPath) {
    std::string host;
    return ok(dos->dosToHost(dosPath, host)) ? host.substr(tree.root().size()) : "(none)";
  }
  bool found(const std::string& dosPath) {
    FindState s;
    FindRecord r;
    return ok(dos->findFirst(dosPath, 0x37, s, r));
  }
};

TEST_F(ResolvedDirsTest, ADirectoryReplacedOnTheWayIsSeen) {
  tree.dir("DST");
  tree.dir("DST/SUB");
  tree.file("DST/SUB/OLD.TXT");
  boot();
  ASSERT_TRUE(found("C:\\DST\\SUB\\OLD.TXT"));
  ASSERT_EQ(std::rename(tree.path("DST").c_str(), tree.path("GONE").c_str()), 0);
  EXPECT_FALSE(found("C:\\DST\\SUB\\OLD.TXT"));
  tree.dir("DST");
  tree.dir("DST/SUB");
  tree.file("DST/SUB/NEW.TXT");
  EXPECT_FALSE(found("C:\\DST\\SUB\\OLD.TXT"));
  EXPECT_TRUE(found("C:\\DST\\SUB\\NEW.TXT"));
  ASSERT_EQ(std::rename(tree.path("DST").c_str(), tree.path("NEW").c_str()), 0);
  ASSERT_EQ(std::rename(tree.path("GONE").c_str(), tree.path("DST").c_str()), 0);
  EXPECT_TRUE(found("C:\\DST\\SUB\\OLD.TXT"));
  EXPECT_EQ(hostOf("C:\\NEW\\SUB\\NEW.TXT"), "/NEW/SUB/NEW.TXT");
}

TEST_F(ResolvedDirsTest, ALinkOnTheWayPointedElsewhereIsFollowed) {
  for (const char* d : {"A", "A/SUB", "B", "B/SUB"}) tree.dir(d);
  tree.file("A/SUB/IN.A");
  tree.file("B/SUB/IN.B");
  ASSERT_EQ(symlink("A", tree.path("LINK").c_str()), 0);
  boot();
  ASSERT_TRUE(found("C:\\LINK\\SUB\\IN.A"));
  ASSERT_EQ(unlink(tree.path("LINK").c_str()), 0);
  ASSERT_EQ(symlink("B", tree.path("LINK").c_str()), 0);
  EXPECT_FALSE(found("C:\\LINK\\SUB\\IN.A"));
  EXPECT_TRUE(found("C:\\LINK\\SUB\\IN.B"));
}

// A name that is not its own upper-case form may be taken by a twin that
// another program adds: such a walk is made again every time.
TEST_F(ResolvedDirsTest, ACaseTwinAddedBesideANameTakesIt) {
  tree.dir("dst");
  tree.file("dst/LOWER.TXT");
  boot();
  ASSERT_EQ(hostOf("C:\\DST\\LOWER.TXT"), "/dst/LOWER.TXT");
  tree.dir("DST");
  tree.file("DST/UPPER.TXT");
  EXPECT_EQ(hostOf("C:\\DST\\UPPER.TXT"), "/DST/UPPER.TXT");
  EXPECT_FALSE(found("C:\\DST\\LOWER.TXT"));
}

// Walks down lower-case names are remembered too, while no name comes to
// or leaves a directory on the way: a twin added further down, a
// directory on the way replaced, each shows at the next call, whether it
// names the directory by its path or by the text a copy gives again.
TEST_F(ResolvedDirsTest, ACaseTwinAddedFurtherDownTakesTheWalk) {
  tree.dir("top");
  tree.dir("top/sub");
  tree.file("top/sub/LOWER.TXT");
  boot();
  for (int again = 0; again < 3; ++again) ASSERT_EQ(hostOf("C:\\TOP\\SUB\\LOWER.TXT"), "/top/sub/LOWER.TXT");
  ASSERT_TRUE(found("C:\\TOP\\SUB\\LOWER.TXT"));
  tree.dir("top/SUB");
  tree.file("top/SUB/UPPER.TXT");
  EXPECT_EQ(hostOf("C:\\TOP\\SUB\\UPPER.TXT"), "/top/SUB/UPPER.TXT");
  EXPECT_FALSE(found("C:\\TOP\\SUB\\LOWER.TXT"));
  EXPECT_TRUE(found("C:\\TOP\\SUB\\UPPER.TXT"));
  std::uint16_t h = 0;
  ASSERT_EQ(dos->create("C:\\TOP\\SUB\\MADE.TXT", 0, h), DosError::Ok);
  dos->close(h);
  EXPECT_EQ(access(tree.path("top/SUB/MADE.TXT").c_str(), F_OK), 0);
}

TEST_F(ResolvedDirsTest, ALowerCaseDirectoryReplacedOnTheWayIsSeen) {
  tree.dir("dst");
  tree.dir("dst/sub");
  tree.file("dst/sub/OLD.TXT");
  boot();
  for (int again = 0; again < 3; ++again) ASSERT_TRUE(found("C:\\DST\\SUB\\OLD.TXT"));
  ASSERT_EQ(std::rename(tree.path("dst/sub").c_str(), tree.path("gone").c_str()), 0);
  tree.dir("dst/sub");
  tree.file("dst/sub/NEW.TXT");
  EXPECT_FALSE(found("C:\\DST\\SUB\\OLD.TXT"));
  EXPECT_TRUE(found("C:\\DST\\SUB\\NEW.TXT"));
  std::uint16_t h = 0;
  ASSERT_EQ(dos->create("C:\\DST\\SUB\\MADE.TXT", 0, h), DosError::Ok);
  dos->close(h);
  EXPECT_EQ(access(tree.path("dst/sub/MADE.TXT").c_str(), F_OK), 0);
  EXPECT_NE(access(tree.path("gone/MADE.TXT").c_str(), F_OK), 0);
}

}  // namespace
}  // namespace kd::testing_dos
