#include "machine/dos/dir_watch.h"

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/dos/dos_fixture.h"
#include "machine/dos/listing.h"

namespace kd::testing_dos {
namespace {

// A listing the kernel watches: the machine's own changes keep it without
// a read, any other program's change shows at the next look, however soon.
class WatchedListing : public ListingCacheFixture {
 protected:
  bool watched(const std::string& dir) {
    auto l = cache.get(dir);
    return l && l->watched;
  }
  bool lists(const std::string& dir, const std::string& name) {
    auto l = cache.get(dir);
    return l && l->findHost(name) >= 0;
  }
  // The directories of a path, from the top, and one file in the last.
  void makePath(std::initializer_list<const char*> dirs, const char* file) {
    for (const char* d : dirs) tree.dir(d);
    tree.file(file);
  }
};

TEST_F(WatchedListing, TheMachinesOwnNamesKeepItAndAnotherProgramsShowAtOnce) {
  tree.dir("D");
  tree.file("D/A.TXT");
  std::string dir = tree.path("D");
  if (!watched(dir)) GTEST_SKIP() << "the kernel does not watch " << dir;
  std::size_t reads = cache.reads();
  for (const char* own : {"OWN1.TXT", "OWN2.TXT"}) {
    tree.file(std::string("D/") + own);
    ASSERT_TRUE(cache.added(dir, own, DT_REG));
  }
  EXPECT_TRUE(lists(dir, "OWN2.TXT"));
  EXPECT_EQ(cache.reads(), reads);
  tree.file("D/OTHER.TXT");  // within the same millisecond: no stamp could tell
  EXPECT_TRUE(lists(dir, "OTHER.TXT"));
  EXPECT_EQ(cache.reads(), reads + 1);
  ASSERT_EQ(unlink(tree.path("D/A.TXT").c_str()), 0);
  EXPECT_FALSE(lists(dir, "A.TXT"));
}

// A look held over many calls (a file's copy) reads the queue once, yet
// the machine's own names still keep the listing unread, and another
// program's change made meanwhile shows once the look is over.
TEST_F(WatchedListing, ALongLookKeepsTheMachinesOwnNamesAndSeesOthersAfterIt) {
  tree.dir("D");
  tree.file("D/A.TXT");
  std::string dir = tree.path("D");
  if (!watched(dir)) GTEST_SKIP() << "the kernel does not watch " << dir;
  std::size_t reads = cache.reads();
  {
    dos_detail::DirWatch::OneLook look(watch);
    for (const char* own : {"OWN1.TXT", "OWN2.TXT", "OWN3.TXT"}) {
      tree.file(std::string("D/") + own);
      ASSERT_TRUE(cache.added(dir, own, DT_REG));
      EXPECT_TRUE(lists(dir, own));
    }
    EXPECT_EQ(cache.reads(), reads);
    tree.file("D/OTHER.TXT");
  }
  EXPECT_TRUE(lists(dir, "OTHER.TXT"));
  EXPECT_EQ(cache.reads(), reads + 1);
}

// Within a look another program's change waits for the look's end, or
// for a look again (after the user was asked something).
TEST_F(WatchedListing, ALookAgainSeesAnotherProgramsChangeAtOnce) {
  tree.dir("D");
  tree.file("D/A.TXT");
  std::string dir = tree.path("D");
  if (!watched(dir)) GTEST_SKIP() << "the kernel does not watch " << dir;
  dos_detail::DirWatch::OneLook look(watch);
  EXPECT_TRUE(lists(dir, "A.TXT"));
  tree.file("D/LATE.TXT");
  EXPECT_FALSE(lists(dir, "LATE.TXT"));
  watch.changedHere();
  EXPECT_TRUE(lists(dir, "LATE.TXT"));
}

// The drive's root sits somewhere in the host tree: a directory above it
// renamed takes the path away, though nothing below changed.
TEST_F(WatchedListing, ADirectoryRenamedHigherOnTheWayIsSeen) {
  makePath({"UP", "UP/MID", "UP/MID/D"}, "UP/MID/D/A.TXT");
  std::string dir = tree.path("UP/MID/D");
  if (!watched(dir)) GTEST_SKIP() << "the kernel does not watch " << dir;
  ASSERT_EQ(std::rename(tree.path("UP").c_str(), tree.path("AWAY").c_str()), 0);
  EXPECT_FALSE(cache.get(dir));
  makePath({"UP", "UP/MID", "UP/MID/D"}, "UP/MID/D/B.TXT");
  EXPECT_TRUE(lists(dir, "B.TXT"));
  EXPECT_FALSE(lists(dir, "A.TXT"));
}

// A directory watched from a path above it that still held (a tree being
// copied, one level after another) sees a rename higher up as well as a
// path watched from "/", and one made again in the old place is new.
TEST_F(WatchedListing, ADirectoryWatchedBelowAnotherSeesARenameAboveBoth) {
  makePath({"UP", "UP/MID", "UP/MID/D", "UP/MID/D/E", "UP/MID/D/E/F"}, "UP/MID/D/E/F/A.TXT");
  std::string top = tree.path("UP/MID/D"), mid = top + "/E", deep = mid + "/F";
  if (!watched(top)) GTEST_SKIP() << "the kernel does not watch " << top;
  ASSERT_TRUE(watched(mid));
  ASSERT_TRUE(watched(deep));
  EXPECT_TRUE(lists(deep, "A.TXT"));
  ASSERT_EQ(std::rename(tree.path("UP/MID").c_str(), tree.path("UP/AWAY").c_str()), 0);
  EXPECT_FALSE(cache.get(deep));
  EXPECT_FALSE(cache.get(mid));
  makePath({"UP/MID", "UP/MID/D", "UP/MID/D/E", "UP/MID/D/E/F"}, "UP/MID/D/E/F/B.TXT");
  EXPECT_TRUE(lists(deep, "B.TXT"));
  EXPECT_FALSE(lists(deep, "A.TXT"));
  tree.file("UP/MID/D/E/F/C.TXT");  // watched again: another program's name shows at once
  EXPECT_TRUE(lists(deep, "C.TXT"));
}

// When the kernel's queue of events overflows, what it dropped may have
// been anything: every watched listing is checked by its stamp again.
TEST_F(WatchedListing, AnOverflowedQueueLosesNoChange) {
  long most = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> most;
  if (most <= 0 || most > 100'000) GTEST_SKIP() << "queue of " << most << " events";
  makePath({"UP", "UP/D"}, "UP/D/OLD.TXT");
  tree.dir("FLOOD");
  std::string dir = tree.path("UP/D");
  if (!watched(dir) || !watched(tree.path("FLOOD"))) GTEST_SKIP() << "the kernel does not watch these";
  for (long i = 0; i <= most; ++i) tree.file("FLOOD/" + std::to_string(i));
  // Dropped from the full queue: the rename on the way, and the new place.
  ASSERT_EQ(std::rename(tree.path("UP").c_str(), tree.path("AWAY").c_str()), 0);
  makePath({"UP", "UP/D"}, "UP/D/NEW.TXT");
  EXPECT_TRUE(lists(dir, "NEW.TXT"));
  EXPECT_FALSE(lists(dir, "OLD.TXT"));
}

// The companion keeps one instance for every filer it starts: a filer uses
// it, and ends with none of its watches left in it.
TEST(HandedDownWatch, IsUsedAndLeftEmpty) {
  TempTree tree;
  tree.dir("D");
  int kept = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(kept, 0);
  {
    dos_detail::CodePage cp(437);
    dos_detail::DirWatch watch(dup(kept));
    dos_detail::ListingCache cache(cp, watch);
    auto l = cache.get(tree.path("D"));
    ASSERT_TRUE(l);
    if (!l->watched) GTEST_SKIP() << "the kernel does not watch " << tree.path("D");
    tree.file("D/NEW.TXT");
    l = cache.get(tree.path("D"));
    ASSERT_TRUE(l);
    EXPECT_GE(l->findHost("NEW.TXT"), 0);
  }
  alignas(inotify_event) char buffer[4096];
  while (read(kept, buffer, sizeof buffer) > 0) {}
  tree.file("D/AFTER.TXT");
  EXPECT_LT(read(kept, buffer, sizeof buffer), 0) << "a watch was left behind";
  close(kept);
}

// A descriptor that is not an inotify instance is left alone.
TEST(HandedDownWatch, SomethingElseIsNotTaken) {
  TempTree tree;
  tree.dir("D");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int flags = fcntl(pipeEnds[0], F_GETFL);
  {
    dos_detail::CodePage cp(437);
    dos_detail::DirWatch watch(pipeEnds[0]);
    dos_detail::ListingCache cache(cp, watch);
    EXPECT_TRUE(cache.get(tree.path("D")));
  }
  EXPECT_EQ(fcntl(pipeEnds[0], F_GETFL), flags);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

// A file opened again and again in the same directory, as a copy does:
// the directory replaced by another of the same name in between is seen.
class RecentWalks : public DosTest {
 protected:
  std::string contentOf(const std::string& dosPath) {
    std::uint16_t h = 0;
    if (!ok(dos->open(dosPath, open_mode::Read, h))) return "(none)";
    char buffer[64];
    std::size_t n = 0;
    EXPECT_EQ(dos->read(h, buffer, sizeof buffer, n), DosError::Ok);
    dos->close(h);
    return std::string(buffer, n);
  }
};

TEST_F(RecentWalks, ADirectoryReplacedBetweenTwoOpensIsSeen) {
  tree.dir("SRC");
  tree.dir("SRC/SUB");
  tree.file("SRC/SUB/F.TXT", "old");
  boot();
  ASSERT_EQ(contentOf("C:\\SRC\\SUB\\F.TXT"), "old");
  ASSERT_EQ(contentOf("C:\\SRC\\SUB\\F.TXT"), "old");
  ASSERT_EQ(std::rename(tree.path("SRC").c_str(), tree.path("GONE").c_str()), 0);
  EXPECT_EQ(contentOf("C:\\SRC\\SUB\\F.TXT"), "(none)");
  tree.dir("SRC");
  tree.dir("SRC/SUB");
  tree.file("SRC/SUB/F.TXT", "new");
  EXPECT_EQ(contentOf("C:\\SRC\\SUB\\F.TXT"), "new");
  ASSERT_EQ(unlink(tree.path("SRC/SUB/F.TXT").c_str()), 0);
  EXPECT_EQ(contentOf("C:\\SRC\\SUB\\F.TXT"), "(none)");
}

}  // namespace
}  // namespace kd::testing_dos

namespace kd::testing_dos {
namespace {

// A directory followed counts writes and new times of its entries as well
// as names; one only watched counts the names alone.
TEST(FollowedDirectory, WritesAndTimesCountOnlyWhereFollowed) {
  TempTree tree;
  tree.dir("F");
  tree.dir("W");
  tree.file("F/LOG.TXT", "a");
  tree.file("W/LOG.TXT", "a");
  dos_detail::DirWatch watch;
  auto followed = watch.follow(tree.path("F"));
  auto watched = watch.watch(tree.path("W"));
  if (!followed || !watched) GTEST_SKIP() << "the kernel does not watch " << tree.root();
  std::uint64_t f0 = followed->changes(), w0 = watched->changes();
  for (const char* dir : {"F", "W"}) {
    std::ofstream(tree.path(std::string(dir) + "/LOG.TXT"), std::ios::app) << "more";
    timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    utimensat(AT_FDCWD, tree.path(std::string(dir) + "/LOG.TXT").c_str(), times, 0);
  }
  EXPECT_TRUE(followed->holds());
  EXPECT_GT(followed->changes(), f0);
  EXPECT_EQ(watched->changes(), w0);
  tree.file("W/NEW.TXT");
  EXPECT_TRUE(watched->holds());
  EXPECT_GT(watched->changes(), w0);
}

}  // namespace
}  // namespace kd::testing_dos
