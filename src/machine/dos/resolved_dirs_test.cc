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

}  // namespace
}  // namespace kd::testing_dos
