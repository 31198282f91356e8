#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

constexpr std::size_t kMost = 1 << 16;

class CopyAheadTest : public DosTest {
 protected:
  std::string hostText(const std::string& path) {
    std::ifstream in(tree.path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The rest of a copy of a new file, as the filer's copy makes it:
  // mode, blocks, times, the name of the source.
  void finish(std::uint16_t in, std::uint16_t out, const std::string& toDir, const std::string& source,
              std::size_t expectFirst) {
    EXPECT_EQ(dos->copyFileMode(in, out), DosError::Ok);
    char buffer[512];
    std::size_t moved = 0, total = 0, blocks = 0;
    do {
      ASSERT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, kMost, moved), DosError::Ok);
      if (blocks++ == 0) {
        EXPECT_EQ(moved, expectFirst) << "the first block gives all that was moved";
      }
      total += moved;
    } while (moved > 0);
    EXPECT_EQ(dos->copyFileTimes(in, out), DosError::Ok);
    EXPECT_EQ(dos->nameUnnamed(out, toDir, in), DosError::Ok) << source;
    dos->close(out);
    dos->close(in);
  }
  // SRC holding files named as their contents and an empty DST, the
  // machine started over them and both listed.
  void bootOverSources(std::initializer_list<const char*> names) {
    tree.dir("SRC");
    tree.dir("DST");
    for (const char* name : names) tree.file(std::string("SRC/") + name, name);
    boot();
    EXPECT_EQ(nameSet("SRC\\*.*").size(), names.size() + 2);
    EXPECT_EQ(nameSet("DST\\*.*").size(), 2u);
  }
  static std::size_t openDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  }
};

// A copy made ahead is taken with its data, mode and times, and nothing
// of it has a name until the copy names it.
TEST_F(CopyAheadTest, ACopyMadeAheadIsTakenWholeWithTheSourcesModeAndTimes) {
  tree.dir("SRC");
  tree.dir("DST");
  struct Case {
    const char* name;
    std::string data;
    mode_t mode;
  };
  const Case cases[] = {{"plain.txt", "alpha", 0644},
                        {"empty", "", 0600},
                        {"group.bin", std::string(4096, 'g'), 0664},
                        {"run.sh", "#!/bin/sh\n", 0755}};
  for (const Case& c : cases) {
    tree.file(std::string("SRC/") + c.name, c.data);
    ASSERT_EQ(chmod(tree.path(std::string("SRC/") + c.name).c_str(), c.mode), 0);
    timespec times[2] = {{1000000000, 111}, {1100000000, 222}};
    ASSERT_EQ(utimensat(AT_FDCWD, tree.path(std::string("SRC/") + c.name).c_str(), times, 0), 0);
  }
  boot();
  EXPECT_EQ(nameSet("DST\\*.*").size(), 2u);  // as the copy's look for a name there lists it
  const mode_t saved = umask(022);
  std::size_t named = 2;  // . and ..
  for (const Case& c : cases) {
    std::string source = std::string("SRC\\") + c.name;
    dos->copyAhead(source, "DST\\", kMost);
    EXPECT_EQ(nameSet("DST\\*.*").size(), named++) << "nothing named ahead: " << c.name;
    std::uint16_t in = 0, out = 0;
    ASSERT_TRUE(dos->takeAhead(source, "DST\\", in, out)) << c.name;
    finish(in, out, "DST\\", source, c.data.size());
    struct stat st {};
    ASSERT_EQ(stat(tree.path(std::string("DST/") + c.name).c_str(), &st), 0) << c.name;
    EXPECT_EQ(hostText(std::string("DST/") + c.name), c.data) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000) << c.name;
    EXPECT_EQ(st.st_mtim.tv_nsec, 222) << c.name;
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000) << c.name;
  }
  umask(saved);
}

// What the kernel makes of a new file's mode, learnt for one directory,
// is not taken for another: a directory with a default access list
// (which takes the umask's place) and one without, in turn.
TEST_F(CopyAheadTest, ACopyMadeAheadEndsWithTheSourcesModeInEachDirectory) {
  tree.dir("SRC");
  tree.dir("LIST");
  tree.dir("PLAIN");
  for (int i = 0; i < 6; ++i) tree.file("SRC/f" + std::to_string(i), "data");
  for (int i = 0; i < 6; ++i) ASSERT_EQ(chmod(tree.path("SRC/f" + std::to_string(i)).c_str(), 0644), 0);
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  struct {
    std::uint32_t version = 2;
    Entry e[3] = {{0x01, 6, ~0u}, {0x04, 4, ~0u}, {0x20, 0, ~0u}};  // a file asked for 0644 is made 0640
  } acl;
  if (setxattr(tree.path("LIST").c_str(), "system.posix_acl_default", &acl, sizeof acl, 0) != 0)
    GTEST_SKIP() << "no access lists here";
  boot();
  nameSet("LIST\\*.*");
  nameSet("PLAIN\\*.*");
  const mode_t saved = umask(022);
  const char* order[] = {"PLAIN", "LIST", "LIST", "PLAIN", "PLAIN", "LIST"};
  for (int i = 0; i < 6; ++i) {
    std::string source = "SRC\\f" + std::to_string(i), dir = std::string(order[i]) + "\\";
    dos->copyAhead(source, dir, kMost);
    std::uint16_t in = 0, out = 0;
    ASSERT_TRUE(dos->takeAhead(source, dir, in, out)) << source;
    finish(in, out, dir, source, 4);
    struct stat st {};
    ASSERT_EQ(stat(tree.path(std::string(order[i]) + "/f" + std::to_string(i)).c_str(), &st), 0) << source;
    EXPECT_EQ(st.st_mode & 07777, 0644u) << source << " in " << order[i];
  }
  umask(saved);
}

// What changed between the ask and the take, or was never to be made
// ahead: nothing is taken, and the machine's own calls copy the source
// as it is now into the directory the path leads to now.
TEST_F(CopyAheadTest, ACopyIsNotTakenWhenItsSourceOrDirectoryChangedOrItIsNotPlain) {
  struct Case {
    const char* what;
    std::function<void(TempTree&)> change;
    std::string data = "new";  // what the copy holds
  };
  auto held = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  const Case cases[] = {
      {"source replaced by a rename",
       [](TempTree& t) {
         t.file("SRC/other", "new");
         ASSERT_EQ(rename(t.path("SRC/other").c_str(), t.path("SRC/a").c_str()), 0);
       }},
      {"source removed and made again",
       [](TempTree& t) {
         ASSERT_EQ(unlink(t.path("SRC/a").c_str()), 0);
         t.file("SRC/a", "new");
       }},
      {"destination made again",
       [&](TempTree& t) {
         std::filesystem::remove_all(t.path("DST"));
         ASSERT_EQ(mkdir(t.path("DST").c_str(), 0755), 0);
         held();  // past the few milliseconds a held directory is trusted without a look
       },
       "old"},
      {"destination renamed, another put in its place",
       [&](TempTree& t) {
         ASSERT_EQ(rename(t.path("DST").c_str(), t.path("MOVED").c_str()), 0);
         ASSERT_EQ(mkdir(t.path("DST").c_str(), 0755), 0);
       },
       "old"},
      {"larger than the block", [](TempTree& t) { t.file("SRC/a", std::string(kMost, 'x')); },
       std::string(kMost, 'x')},
      {"set-id", [](TempTree& t) { ASSERT_EQ(chmod(t.path("SRC/a").c_str(), 02755), 0); }, "old"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(tree.path("SRC"));
    std::filesystem::remove_all(tree.path("DST"));
    std::filesystem::remove_all(tree.path("MOVED"));
    tree.dir("SRC");
    tree.dir("DST");
    tree.file("SRC/a", "old");
    tree.file("SRC/b", "b");
    boot();
    EXPECT_EQ(nameSet("SRC\\*.*").size(), 4u);
    EXPECT_EQ(nameSet("DST\\*.*").size(), 2u);
    bool made = std::string(c.what) == "larger than the block" || std::string(c.what) == "set-id";
    if (made) c.change(tree);
    dos->copyAhead("SRC\\a", "DST\\", kMost);
    dos->copyAhead("SRC\\b", "DST\\", kMost);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the copies are made meanwhile, or not
    if (!made) c.change(tree);
    std::uint16_t in = 0, out = 0;
    EXPECT_FALSE(dos->takeAhead("SRC\\a", "DST\\", in, out)) << c.what;
    ASSERT_EQ(dos->open("SRC\\a", open_mode::Read, in), DosError::Ok) << c.what;
    ASSERT_EQ(dos->createUnnamed("DST\\", in, out), DosError::Ok) << c.what;
    char buffer[512];
    std::size_t moved = 0;
    do ASSERT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, kMost, moved), DosError::Ok);
    while (moved > 0);
    EXPECT_EQ(dos->nameUnnamed(out, "DST\\", in), DosError::Ok) << c.what;
    dos->close(out);
    dos->close(in);
    EXPECT_EQ(hostText("DST/a"), c.data) << c.what;
    EXPECT_FALSE(std::filesystem::exists(tree.path("MOVED/a"))) << c.what;
    dos->dropAhead();
    dos.reset();
  }
}

// A source written over in place, or given another mode or group, after
// its copy was made ahead (its name still the same): the copy is not
// taken, and the machine's own calls copy the source as it is now. A
// move would otherwise remove a source whose last data or mode the copy
// does not hold.
TEST_F(CopyAheadTest, ACopyIsNotTakenWhenItsSourceChangedInPlaceSinceItWasMade) {
  struct Case {
    const char* what;
    std::function<void(TempTree&)> change;
    std::string data;
    mode_t mode;
  };
  auto writeAt = [](TempTree& t, int flags, const std::string& data) {
    int fd = ::open(t.path("SRC/a").c_str(), O_WRONLY | flags);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data.data(), data.size()), ssize_t(data.size()));
    ::close(fd);
  };
  std::vector<Case> cases = {
      {"written over, shorter", [&](TempTree& t) { writeAt(t, O_TRUNC, "new"); }, "new", 0644},
      {"written over, the same size", [&](TempTree& t) { writeAt(t, 0, "NEW-DATA"); }, "NEW-DATA", 0644},
      {"written over, longer", [&](TempTree& t) { writeAt(t, O_APPEND, "+more"); }, "old-data+more", 0644},
      {"made private", [](TempTree& t) { ASSERT_EQ(chmod(t.path("SRC/a").c_str(), 0600), 0); }, "old-data",
       0600},
  };
  gid_t groups[64];
  int count = getgroups(64, groups);
  gid_t other = getegid();
  for (int i = 0; i < count; ++i)
    if (groups[i] != getegid()) other = groups[i];
  if (geteuid() == 0) other = getegid() + 1;
  if (other != getegid())
    cases.push_back({"given another group",
                     [other](TempTree& t) { ASSERT_EQ(chown(t.path("SRC/a").c_str(), uid_t(-1), other), 0); },
                     "old-data", 0644});
  const mode_t saved = umask(022);
  for (const Case& c : cases) {
    std::filesystem::remove_all(tree.path("SRC"));
    std::filesystem::remove_all(tree.path("DST"));
    bootOverSources({"b"});
    tree.file("SRC/a", "old-data");
    ASSERT_EQ(chmod(tree.path("SRC/a").c_str(), 0644), 0);
    EXPECT_EQ(nameSet("SRC\\*.*").size(), 4u);
    dos->copyAhead("SRC\\a", "DST\\", kMost);
    // The copy is made meanwhile; the change comes a few clock ticks later.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    c.change(tree);
    std::uint16_t in = 0, out = 0;
    bool taken = dos->takeAhead("SRC\\a", "DST\\", in, out);
    EXPECT_FALSE(taken) << c.what;
    if (!taken) {
      ASSERT_EQ(dos->open("SRC\\a", open_mode::Read, in), DosError::Ok) << c.what;
      ASSERT_EQ(dos->createUnnamed("DST\\", in, out), DosError::Ok) << c.what;
    }
    EXPECT_EQ(dos->copyFileMode(in, out), DosError::Ok) << c.what;
    char buffer[512];
    std::size_t moved = 0;
    do ASSERT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, kMost, moved), DosError::Ok);
    while (moved > 0);
    EXPECT_EQ(dos->copyFileTimes(in, out), DosError::Ok) << c.what;
    EXPECT_EQ(dos->nameUnnamed(out, "DST\\", in), DosError::Ok) << c.what;
    dos->close(out);
    dos->close(in);
    EXPECT_EQ(hostText("DST/a"), c.data) << c.what;
    struct stat made {
    }, now{};
    ASSERT_EQ(stat(tree.path("DST/a").c_str(), &made), 0) << c.what;
    ASSERT_EQ(stat(tree.path("SRC/a").c_str(), &now), 0) << c.what;
    EXPECT_EQ(made.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(made.st_gid, now.st_gid) << c.what;
    EXPECT_EQ(made.st_mtim.tv_sec, now.st_mtim.tv_sec) << c.what;
    EXPECT_EQ(made.st_mtim.tv_nsec, now.st_mtim.tv_nsec) << c.what;
    dos->dropAhead();
    dos.reset();
  }
  umask(saved);
}

// A move removes each source once it is copied, while the next one is
// copied ahead: names the machine removed itself beside the source leave
// the copy to be taken, any other change there does not.
TEST_F(CopyAheadTest, NamesTheMachineRemovedBesideTheSourceLeaveTheCopyToBeTaken) {
  struct Case {
    const char* what;
    std::function<void(TempTree&)> other;  // another program's change, after the machine's removals
    bool taken;
  };
  const Case cases[] = {
      {"nothing else", [](TempTree&) {}, true},
      {"a name made there", [](TempTree& t) { t.file("SRC/z", "z"); }, false},
      {"a name removed there", [](TempTree& t) { ASSERT_EQ(unlink(t.path("SRC/d").c_str()), 0); }, false},
      {"the source replaced",
       [](TempTree& t) {
         t.file("SRC/other", "new");
         ASSERT_EQ(rename(t.path("SRC/other").c_str(), t.path("SRC/b").c_str()), 0);
       },
       false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(tree.path("SRC"));
    std::filesystem::remove_all(tree.path("DST"));
    bootOverSources({"a", "b", "c", "d"});
    dos->copyAhead("SRC\\b", "DST\\", kMost);
    ASSERT_EQ(dos->remove("SRC\\a"), DosError::Ok) << c.what;
    ASSERT_EQ(dos->remove("SRC\\c"), DosError::Ok) << c.what;
    c.other(tree);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the copy is made meanwhile
    std::uint16_t in = 0, out = 0;
    bool taken = dos->takeAhead("SRC\\b", "DST\\", in, out);
    EXPECT_EQ(taken, c.taken) << c.what;
    if (!taken) {
      ASSERT_EQ(dos->open("SRC\\b", open_mode::Read, in), DosError::Ok) << c.what;
      ASSERT_EQ(dos->createUnnamed("DST\\", in, out), DosError::Ok) << c.what;
    }
    std::string expected = std::string(c.what) == "the source replaced" ? "new" : "b";
    finish(in, out, "DST\\", "SRC\\b", expected.size());
    EXPECT_EQ(hostText("DST/b"), expected) << c.what;
    dos->dropAhead();
    dos.reset();
  }
}

// Copies asked ahead and never taken, passed over by a later take, or
// dropped, leave no name and no open descriptor behind; a name that came
// in the destination meanwhile is never written over.
TEST_F(CopyAheadTest, CopiesNotTakenLeaveNothingAndATakenNameStays) {
  bootOverSources({"a", "b", "c", "d"});
  std::size_t before = openDescriptors();
  dos->copyAhead("SRC\\a", "DST\\", kMost);
  dos->copyAhead("SRC\\b", "DST\\", kMost);
  std::uint16_t in = 0, out = 0;
  ASSERT_TRUE(dos->takeAhead("SRC\\b", "DST\\", in, out));
  std::uint16_t passedIn = 0, passedOut = 0;
  EXPECT_FALSE(dos->takeAhead("SRC\\a", "DST\\", passedIn, passedOut));  // passed over
  dos->close(in);
  dos->close(out);
  dos->copyAhead("SRC\\c", "DST\\", kMost);
  dos->dropAhead();
  EXPECT_FALSE(dos->takeAhead("SRC\\c", "DST\\", in, out));
  dos->copyAhead("SRC\\d", "DST\\", kMost);
  dos->lookAgain();  // after a question the disk may have changed: the copy goes
  EXPECT_FALSE(dos->takeAhead("SRC\\d", "DST\\", in, out));
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(nameSet("DST\\*.*").size(), 2u);

  // Another program's name in the destination: the listing there is no
  // longer current, so the copy made ahead is not taken, and the one the
  // machine makes is refused the name.
  dos->copyAhead("SRC\\a", "DST\\", kMost);
  tree.file("DST/a", "someone else's");
  EXPECT_FALSE(dos->takeAhead("SRC\\a", "DST\\", in, out));
  ASSERT_EQ(dos->open("SRC\\a", open_mode::Read, in), DosError::Ok);
  ASSERT_EQ(dos->createUnnamed("DST\\", in, out), DosError::Ok);
  EXPECT_EQ(dos->nameUnnamed(out, "DST\\", in), DosError::FileExists);
  dos->close(out);
  dos->close(in);
  EXPECT_EQ(hostText("DST/a"), "someone else's");
  EXPECT_EQ(openDescriptors(), before);
}

// Many copies asked, taken, passed over and dropped in turn, as a walk
// with questions and failures between its files would: each file is
// whole, by the copy made ahead or by the machine's own calls, and
// nothing stays open.
TEST_F(CopyAheadTest, CopiesAskedTakenPassedOverAndDroppedInTurnAreExact) {
  constexpr int kFiles = 300;
  tree.dir("SRC");
  tree.dir("DST");
  auto name = [](int i) { return "f" + std::to_string(i); };
  for (int i = 0; i < kFiles; ++i)
    tree.file("SRC/" + name(i), std::string(std::size_t(i * 37 % 5000), char('a' + i % 26)));
  boot();
  nameSet("SRC\\*.*");
  nameSet("DST\\*.*");
  std::size_t before = openDescriptors();
  int taken = 0;
  for (int i = 0; i < kFiles; ++i) {
    if (i + 1 < kFiles && i % 5 != 0) dos->copyAhead("SRC\\" + name(i + 1), "DST\\", kMost);
    if (i + 2 < kFiles && i % 13 == 0) dos->copyAhead("SRC\\" + name(i + 2), "DST\\", kMost);
    if (i % 11 == 0) dos->dropAhead();
    std::string source = "SRC\\" + name(i);
    std::uint16_t in = 0, out = 0;
    if (i % 7 != 0 && dos->takeAhead(source, "DST\\", in, out)) {
      ++taken;
    } else {
      ASSERT_EQ(dos->open(source, open_mode::Read, in), DosError::Ok) << source;
      ASSERT_EQ(dos->createUnnamed("DST\\", in, out), DosError::Ok) << source;
    }
    EXPECT_EQ(dos->copyFileMode(in, out), DosError::Ok) << source;
    char buffer[512];
    std::size_t moved = 0;
    do ASSERT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, kMost, moved), DosError::Ok);
    while (moved > 0);
    EXPECT_EQ(dos->copyFileTimes(in, out), DosError::Ok) << source;
    EXPECT_EQ(dos->nameUnnamed(out, "DST\\", in), DosError::Ok) << source;
    dos->close(out);
    dos->close(in);
  }
  dos->dropAhead();
  EXPECT_GT(taken, kFiles / 2);
  for (int i = 0; i < kFiles; ++i)
    EXPECT_EQ(hostText("DST/" + name(i)), hostText("SRC/" + name(i))) << name(i);
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace kd::testing_dos
