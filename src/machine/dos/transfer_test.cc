#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/xattr.h>
#include <thread>
#include <vector>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class TransferTest : public DosTest {
 protected:
  // Copies from to to block by block, as the filer's copy loop does.
  std::size_t copyAll(const std::string& from, const std::string& to, std::size_t block) {
    // Returns how many blocks carried data, not bytes. The last copyBlock call, which moves
    // nothing and ends the loop, is not counted.
    std::uint16_t in = 0, out = 0;
    // EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions
    // returning void.
    EXPECT_EQ(dos->open(from, open_mode::Read, in), DosError::Ok);
    EXPECT_EQ(dos->createNew(to, 0, out), DosError::Ok);
    std::vector<char> buffer(block);
    std::size_t blocks = 0, moved = 0;
    do {
      EXPECT_EQ(dos->copyBlock(in, out, buffer.data(), block, block, moved), DosError::Ok);
      blocks += moved > 0;
    } while (moved > 0);
    // Comes after the last block, since a later write would set a new modification time, and
    // before the closes, since it works on the handles.
    EXPECT_EQ(dos->copyFileTimes(in, out), DosError::Ok);
    dos->close(in);
    dos->close(out);
    return blocks;
  }
};

TEST_F(TransferTest, BlocksCarryTheWholeFileAndItsTimes) {
  std::string content;
  // The 26-letter cycle does not divide 4096, so a lost, repeated or swapped block shifts the
  // letters and shows in the comparison.
  for (int i = 0; i < 100000; ++i) content += char('a' + i % 26);
  tree.file("big.txt", content);
  // Entry 0 is the access time, entry 1 the modification time. The odd nanoseconds expose a copy
  // that rounds to whole seconds.
  timespec times[2] = {{1000000000, 123456789}, {1200000000, 987654321}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("big.txt").c_str(), times, 0), 0);
  boot();
  // 100000 bytes are 24 blocks of 4096 (98304 bytes) and one of 1696, so 25 calls at the least.
  EXPECT_GE(copyAll("BIG.TXT", "COPY.TXT", 4096), 25u);  // one block at a time, never more
  std::string got;
  {
    std::uint16_t h = 0;
    ASSERT_EQ(dos->open("COPY.TXT", open_mode::Read, h), DosError::Ok);
    // Twice the expected size, so a copy that came out too long is seen and not cut to fit.
    got.resize(200000);
    std::size_t n = 0;
    dos->read(h, got.data(), got.size(), n);
    got.resize(n);
    dos->close(h);
  }
  EXPECT_EQ(got, content);
  struct stat st {};
  ASSERT_EQ(stat(tree.path("COPY.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 987654321);
}

// The kernel copy ends a file at the size it had when opened only while
// it alone has moved the data from the start.
TEST_F(TransferTest, BlocksAfterAReadOrASeekCarryTheRest) {
  // With a cycle of 23, the tails from 0, 100 and 9000 begin with 'a', 'i' and 'h', so a copy from
  // the wrong offset cannot pass.
  std::string content(10000, 'x');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = char('a' + i % 23);
  tree.file("src.txt", content);
  boot();
  struct Case {
    const char* what;
    std::int64_t seekTo;  // -1: a read of 100 bytes instead
    std::string expected;
  };
  for (const Case& c : {Case{"after a read", -1, content.substr(100)}, Case{"after a seek back", 0, content},
                        Case{"after a seek on", 9000, content.substr(9000)}}) {
    SCOPED_TRACE(c.what);
    std::uint16_t in = 0, out = 0;
    ASSERT_EQ(dos->open("SRC.TXT", open_mode::Read, in), DosError::Ok);
    // create, not createNew: from the second case on, OUT.TXT is already there.
    ASSERT_EQ(dos->create("OUT.TXT", 0, out), DosError::Ok);
    char buffer[512];
    std::size_t moved = 0;
    if (c.seekTo < 0) {
      ASSERT_EQ(dos->read(in, buffer, 100, moved), DosError::Ok);
    } else {
      // The whole file first, to its end, then again from there into a
      // destination begun anew.
      while (ok(dos->copyBlock(in, out, buffer, sizeof buffer, 20000, moved)) && moved > 0) {}
      std::int64_t at = 0;
      ASSERT_EQ(dos->seek(in, c.seekTo, SeekFrom::Start, at), DosError::Ok);
      ASSERT_EQ(dos->seek(out, 0, SeekFrom::Start, at), DosError::Ok);
      // moved is 0 once the loop has reached the end, so this is DOS's zero-length write, which
      // truncates at the current position, here 0. Without it the seek to 9000 would leave 10000
      // bytes in OUT.TXT with only the first 1000 rewritten.
      ASSERT_EQ(dos->write(out, buffer, 0, moved), DosError::Ok);  // cuts it here
    }
    std::size_t total = 0;
    do {
      ASSERT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, 20000, moved), DosError::Ok);
      total += moved;
    } while (moved > 0);
    dos->close(in);
    dos->close(out);
    EXPECT_EQ(total, c.expected.size());
    EXPECT_EQ(readAll("OUT.TXT"), c.expected);
  }
}

// Files copied from one file system to another, one after the other
// (the kernel's copy refused between them), each arrive whole, a hole
// kept as a hole, whichever way they go.
TEST_F(TransferTest, FilesCopiedToAnotherFileSystemArriveWhole) {
  char name[] = "/dev/shm/kd-dos-XXXXXX";
  struct stat here {
  }, there{};
  if (!mkdtemp(name)) GTEST_SKIP() << "no /dev/shm here";
  std::string other = name;
  struct Removed {
    std::string dir;
    ~Removed() {
      nftw(
          dir.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
          FTW_DEPTH | FTW_PHYS);
    }
  } removed{other};
  ASSERT_EQ(stat(tree.root().c_str(), &here), 0);
  ASSERT_EQ(stat(other.c_str(), &there), 0);
  if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the tree's file system";
  std::string data(3 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 25);
  std::string holed = data.substr(0, 4096) + std::string(2 << 20, '\0') + data.substr(0, 4096);
  const std::vector<std::string> contents = {"", "x", data.substr(0, 4096), data, holed};
  tree.dir("C");
  for (std::size_t k = 0; k < contents.size(); ++k) {
    tree.file("C/F" + std::to_string(k), contents[k]);
    std::ofstream(other + "/F" + std::to_string(k), std::ios::binary) << contents[k];
  }
  // Holes where the copy of the holed file should keep them.
  for (const std::string& path : {tree.path("C/F4"), other + "/F4"}) {
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 4096, 2 << 20), 0);
    ::close(fd);
  }
  extraDrives['D'] = other;
  boot();
  tree.dir("TO");
  ASSERT_EQ(mkdir((other + "/TO").c_str(), 0755), 0);
  for (const char* from : {"C:\\C\\", "D:\\"}) {
    std::string to = from[0] == 'C' ? "D:\\TO" : "C:\\TO";
    for (std::size_t k = 0; k < contents.size(); ++k) {
      std::string source = std::string(from) + "F" + std::to_string(k);
      SCOPED_TRACE(source + " to " + to);
      std::uint16_t in = 0, out = 0;
      ASSERT_EQ(dos->open(source, open_mode::Read, in), DosError::Ok);
      ASSERT_EQ(dos->createUnnamed(to, in, out), DosError::Ok);
      char buffer[512];
      std::size_t moved = 0;
      do ASSERT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, 1 << 20, moved), DosError::Ok);
      while (moved > 0);
      ASSERT_EQ(dos->nameUnnamed(out, to, in), DosError::Ok);
      dos->close(out);
      dos->close(in);
      std::string copy = to + "\\F" + std::to_string(k);
      EXPECT_EQ(readAll(copy).size(), std::min<std::size_t>(contents[k].size(), 65536));
      std::string host = (to[0] == 'C' ? tree.path("TO") : other + "/TO") + "/F" + std::to_string(k);
      std::ifstream got(host, std::ios::binary);
      EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(got), {}) == contents[k]);
      struct stat st {};
      ASSERT_EQ(stat(host.c_str(), &st), 0);
      if (k == 4) {
        EXPECT_LT(std::int64_t(st.st_blocks) * 512, st.st_size);
      }
    }
  }
}

// A source changed while it is copied keeps a newer time than its copy,
// so "copy if newer" takes it again.
TEST_F(TransferTest, TheCopyGetsTheTimesTheSourceHadWhenOpened) {
  tree.file("src.txt", "first");
  timespec before[2] = {{1000000000, 0}, {1100000000, 5}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("src.txt").c_str(), before, 0), 0);
  boot();
  std::uint16_t in = 0, out = 0;
  ASSERT_EQ(dos->open("SRC.TXT", open_mode::Read, in), DosError::Ok);
  ASSERT_EQ(dos->createNew("OUT.TXT", 0, out), DosError::Ok);
  // Changed by path while the handle is open: a copyFileTimes that asked for the current times
  // would yield 1300000000 and 7.
  timespec later[2] = {{1200000000, 0}, {1300000000, 7}};
  ASSERT_EQ(utimensat(AT_FDCWD, tree.path("src.txt").c_str(), later, 0), 0);
  EXPECT_EQ(dos->copyFileTimes(in, out), DosError::Ok);
  dos->close(in);
  dos->close(out);
  struct stat st {};
  ASSERT_EQ(stat(tree.path("OUT.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, 5);
}

TEST_F(TransferTest, AnEmptyFileIsOneEmptyBlock) {
  tree.file("empty");
  boot();
  // The first copyBlock call already moves nothing, so the count is 0, while createNew has made
  // the file.
  EXPECT_EQ(copyAll("EMPTY", "NEW", 32768), 0u);
  EXPECT_EQ(readAll("NEW"), "");
}

TEST_F(TransferTest, CreateNewNeverTouchesAnExistingFile) {
  tree.file("!zorva!.bin", "the user's own");
  boot();
  std::uint16_t h = 0;
  EXPECT_EQ(dos->createNew("!ZORVA!.BIN", 0, h), DosError::FileExists);
  EXPECT_EQ(readAll("!zorva!.bin"), "the user's own");
  // A free name succeeds, so the refusal above came from the name being taken.
  ASSERT_EQ(dos->createNew("!ZORVA!1.BIN", 0, h), DosError::Ok);
  dos->close(h);
}

TEST_F(TransferTest, SameFileSeesLinksAndHardLinks) {
  tree.file("a.txt", "x");
  // Same content as a.txt, so comparing bytes instead of identity would fail the last case.
  tree.file("b.txt", "x");
  ASSERT_EQ(symlink("a.txt", tree.path("soft").c_str()), 0);
  ASSERT_EQ(link(tree.path("a.txt").c_str(), tree.path("hard").c_str()), 0);
  boot();
  bool same = false;
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (Case c : {Case{"A.TXT", "SOFT", true}, Case{"A.TXT", "HARD", true}, Case{"A.TXT", "a.txt", true},
                 Case{"A.TXT", "B.TXT", false}}) {
    ASSERT_EQ(dos->sameFile(c.a, c.b, same), DosError::Ok) << c.b;
    EXPECT_EQ(same, c.same) << c.b;
  }
  EXPECT_EQ(dos->sameFile("A.TXT", "MISSING", same), DosError::FileNotFound);
}

TEST_F(TransferTest, LinksAreMadeAgainAsLinks) {
  tree.dir("to");
  // The target does not exist, so a copy that followed the link would have nothing to open.
  ASSERT_EQ(symlink("nowhere/at all", tree.path("dangling").c_str()), 0);
  boot();
  ASSERT_EQ(dos->copyLink("DANGLING", "TO\\a long link name"), DosError::Ok);
  // readlink adds no terminator; the zeroed array supplies it after the 14 characters.
  char target[64] = {};
  ASSERT_GT(readlink(tree.path("to/a long link name").c_str(), target, sizeof target), 0);
  EXPECT_STREQ(target, "nowhere/at all");
  EXPECT_EQ(dos->copyLink("DANGLING", "TO\\a long link name"), DosError::FileExists);
}

TEST_F(TransferTest, NamedEntriesTakeTheExactHostNameOfTheirModel) {
  const std::string bad = "caf\xFF\xFE name";  // no character of any code page
  // 255 bytes is the usual Linux limit for one name, so nothing can be added to it on the way.
  const std::string longest(255, 'L');
  tree.dir("from");
  tree.dir("to");
  tree.file("from/" + bad, "bad");
  tree.file("from/" + longest, "long");
  tree.dir("from/Docs");
  tree.dir("to/DOCS");
  tree.file("work1", "w1");
  tree.file("work2", "w2");
  boot();
  std::vector<std::string> from = names("FROM\\*.*", 0x37);
  // Finds the DOS alias by its first letters in the listing taken above. The host names cannot be
  // typed as DOS names, so the alias points to the model whose exact host name is wanted.
  auto aliasOf = [&](const std::string& prefix) {
    for (const std::string& n : from)
      if (n.rfind(prefix, 0) == 0) return "FROM\\" + n;
    return std::string("FROM\\?");
  };
  ASSERT_EQ(dos->renameNamed("WORK1", "TO\\", aliasOf("CAF"), false), DosError::Ok);
  ASSERT_EQ(dos->renameNamed("WORK2", "TO", aliasOf("LLL"), false), DosError::Ok);
  EXPECT_EQ(readAll("TO\\" + names("TO\\CAF*.*")[0]), "w1");
  EXPECT_TRUE(tree.exists("to/" + bad));
  EXPECT_TRUE(tree.exists("to/" + longest));
  tree.file("work3", "w3");
  boot();
  EXPECT_EQ(dos->renameNamed("WORK3", "TO", aliasOf("CAF"), false),
            DosError::AccessDenied);  // never replaced unasked
  ASSERT_EQ(dos->renameNamed("WORK3", "TO", aliasOf("CAF"), true), DosError::Ok);
  EXPECT_EQ(readAll("TO\\" + names("TO\\CAF*.*")[0]), "w3");
  DosText made;
  // The model's host name is Docs and TO holds DOCS. The call must fail, still report the existing
  // entry in made, and leave no second directory beside it.
  EXPECT_EQ(dos->makeDirNamed("TO", "FROM\\DOCS", made),
            DosError::FileExists);  // another case is the same name
  EXPECT_EQ(made, "DOCS");
  EXPECT_FALSE(tree.exists("to/Docs"));
  // The model is a file here, yet it lends its name to a directory.
  ASSERT_EQ(dos->makeDirNamed("FROM\\DOCS", aliasOf("CAF"), made), DosError::Ok);
  EXPECT_TRUE(tree.exists("from/Docs/" + bad));
  EXPECT_EQ(dos->namedIn("FROM\\DOCS", aliasOf("CAF"), made), DosError::Ok);
  EXPECT_EQ(made.substr(0, 3), "CAF");
}

// Named after the open source, a new file takes the host name the source
// had when opened, whatever its bytes, and never one that is taken.
TEST_F(TransferTest, AnUnnamedFileNamedAfterItsOpenSourceTakesItsExactHostName) {
  const std::string bad = "caf\xFF\xFE name";
  tree.dir("from");
  tree.dir("to");
  tree.file("from/" + bad, "bad");
  tree.file("from/a long name.text", "long");
  boot();
  for (const std::string& host : {bad, std::string("a long name.text")}) {
    std::string source = "FROM\\" + names("FROM\\" + host.substr(0, 1) + "*.*")[0];
    std::uint16_t in = 0, out = 0, again = 0;
    ASSERT_EQ(dos->open(source, open_mode::Read, in), DosError::Ok) << source;
    DosText made;
    EXPECT_EQ(dos->namedIn("TO", in, made), DosError::FileNotFound);
    ASSERT_EQ(dos->createUnnamed("TO", in, out), DosError::Ok);
    ASSERT_EQ(dos->createUnnamed("TO", in, again), DosError::Ok);
    // The source renamed meanwhile: the copy keeps the name it copied.
    ASSERT_EQ(rename(tree.path("from/" + host).c_str(), tree.path("from/moved").c_str()), 0);
    EXPECT_EQ(dos->nameUnnamed(out, "TO", in), DosError::Ok);
    EXPECT_EQ(dos->nameUnnamed(again, "TO", in), DosError::FileExists);
    EXPECT_EQ(dos->namedIn("TO", in, made), DosError::Ok);
    for (std::uint16_t h : {out, again, in}) dos->close(h);
    ASSERT_EQ(rename(tree.path("from/moved").c_str(), tree.path("from/" + host).c_str()), 0);
    EXPECT_TRUE(tree.exists("to/" + host)) << host;
  }
  EXPECT_EQ(nameSet("TO\\*.*").size(), 4u);  // the two, . and ..
}

TEST_F(TransferTest, ANameListFollowingItsOwnChangesEqualsAFreshReading) {
  tree.dir("d");
  for (int k = 0; k < 40; ++k) tree.file("d/seed" + std::to_string(k) + (k % 2 ? ".txt" : " long name.text"));
  boot();
  // Needed before the loop, so that the changes below meet a cached listing and not a first
  // reading.
  names("D\\*.*");  // the listing is in the machine's cache now
  for (int k = 0; k < 60; ++k) {
    std::uint16_t h = 0;
    std::string name = "D\\N" + std::to_string(k) + ".TXT";
    ASSERT_EQ(dos->createNew(name, 0, h), DosError::Ok);
    dos->close(h);
    ASSERT_EQ(dos->longMakeDir("D\\a long directory " + std::to_string(k)), DosError::Ok);
    // Of 60 files, 20 are removed, 20 renamed and 20 left alone, so 40 remain.
    if (k % 3 == 0) {
      ASSERT_EQ(dos->remove(name), DosError::Ok);
    } else if (k % 3 == 1) {
      ASSERT_EQ(dos->longRename(name, "D\\renamed file " + std::to_string(k)), DosError::Ok);
    }
    // Made on the host, past the DOS calls, halfway through: the listing must pick it up and go on
    // following the later changes.
    if (k == 30) tree.file("d/made by someone else.txt");
  }
  std::set<std::string> followed = nameSet("D\\*.*");
  boot();
  EXPECT_EQ(followed, nameSet("D\\*.*"));
  // 143 in all. The fixed count catches an entry missing from both listings, which comparing them
  // would not.
  EXPECT_EQ(followed.size(),
            40u + 60 + 40 + 1 + 2);  // seeds, directories, kept files, the stranger, . and ..
}

// A new file made unnamed takes the source's mode at once where the
// source is the user's own and plain, and is given it afterwards where
// the umask took bits or the source has set-id or sticky bits: either
// way the named copy has the source's mode.
TEST_F(TransferTest, AnUnnamedCopyEndsWithTheSourcesMode) {
  tree.dir("SRC");
  tree.dir("DST");
  const mode_t modes[] = {0640, 0600, 0644, 0666, 0755, 04755, 02750, 01644, 0400};
  for (mode_t mode : modes) tree.file("SRC/f" + std::to_string(mode), "data");
  for (mode_t mode : modes) ASSERT_EQ(chmod(tree.path("SRC/f" + std::to_string(mode)).c_str(), mode), 0);
  boot();
  const mode_t saved = umask(022);
  for (mode_t mode : modes) {
    std::string name = "SRC\\f" + std::to_string(mode);
    std::uint16_t in = 0, out = 0;
    ASSERT_EQ(dos->open(name, open_mode::Read, in), DosError::Ok) << name;
    ASSERT_EQ(dos->createUnnamed("DST", in, out), DosError::Ok) << name;
    EXPECT_EQ(dos->copyFileMode(in, out), DosError::Ok) << name;
    char buffer[512];
    std::size_t moved = 0;
    do EXPECT_EQ(dos->copyBlock(in, out, buffer, sizeof buffer, sizeof buffer, moved), DosError::Ok);
    while (moved > 0);
    EXPECT_EQ(dos->copyFileTimes(in, out), DosError::Ok) << name;
    EXPECT_EQ(dos->nameUnnamed(out, "DST", name), DosError::Ok) << name;
    dos->close(out);
    dos->close(in);
    struct stat st {};
    ASSERT_EQ(stat(tree.path("DST/f" + std::to_string(mode)).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, mode) << name;
    EXPECT_EQ(st.st_uid, geteuid()) << name;
  }
  umask(saved);
}

// What the kernel makes of a new file's mode is learnt once for a
// directory: a directory with a default access list (which takes the
// umask's place) and one without, taken in turn, and one made again in
// the place of the first, each end with the source's mode.
TEST_F(TransferTest, ANewFilesModeIsLearntForEachDirectory) {
  tree.dir("SRC");
  tree.dir("LIST");
  tree.dir("PLAIN");
  for (int i = 0; i < 8; ++i) tree.file("SRC/f" + std::to_string(i), "data");
  for (int i = 0; i < 8; ++i) ASSERT_EQ(chmod(tree.path("SRC/f" + std::to_string(i)).c_str(), 0644), 0);
  // user::rw-, group::r--, other::---: a file asked for 0644 is made 0640.
  auto giveList = [&](const std::string& dir) {
    struct Entry {
      std::uint16_t tag, perm;
      std::uint32_t id;
    };
    struct {
      std::uint32_t version = 2;
      Entry e[3] = {{0x01, 6, ~0u}, {0x04, 4, ~0u}, {0x20, 0, ~0u}};
    } acl;
    return setxattr(tree.path(dir).c_str(), "system.posix_acl_default", &acl, sizeof acl, 0) == 0;
  };
  if (!giveList("LIST")) GTEST_SKIP() << "no access lists here";
  boot();
  const mode_t saved = umask(022);
  const char* order[] = {"LIST", "PLAIN", "PLAIN", "LIST", "LIST", "PLAIN", "REMADE", "REMADE"};
  for (int i = 0; i < 8; ++i) {
    std::string dir = order[i];
    if (dir == "REMADE") {
      dir = "PLAIN";
      if (i == 6) {
        std::filesystem::remove_all(tree.path("PLAIN"));
        ASSERT_EQ(mkdir(tree.path("PLAIN").c_str(), 0755), 0);
        ASSERT_TRUE(giveList("PLAIN"));
        // The machine looks whether a directory it holds open is still
        // linked every few milliseconds: past that, the one made in its
        // place is a new one.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
    }
    std::string name = "SRC\\f" + std::to_string(i);
    std::uint16_t in = 0, out = 0;
    ASSERT_EQ(dos->open(name, open_mode::Read, in), DosError::Ok) << name;
    ASSERT_EQ(dos->createUnnamed(dir, in, out), DosError::Ok) << name;
    EXPECT_EQ(dos->copyFileMode(in, out), DosError::Ok) << name;
    EXPECT_EQ(dos->nameUnnamed(out, dir, name), DosError::Ok) << name;
    dos->close(out);
    dos->close(in);
    struct stat st {};
    ASSERT_EQ(stat(tree.path(dir + "/f" + std::to_string(i)).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 07777, 0644u) << name << " in " << order[i];
  }
  umask(saved);
}

// A large new file may get its room at once, but shows only what was
// written at every step, and ends as its source: the same bytes, the same
// size, a hole of a sparse source still a hole.
TEST_F(TransferTest, ALargeCopyShowsOnlyWhatWasWrittenAndEndsAsItsSource) {
  std::string content(9 << 20, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 4096);
  tree.file("big.bin", content);
  int fd = ::open(tree.path("holes.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, "end", 3, (16 << 20) - 3), 3);
  ::close(fd);
  boot();
  const std::pair<const char*, const char*> files[] = {{"BIG.BIN", "big.bin"}, {"HOLES.BIN", "holes.bin"}};
  for (const auto& [name, host] : files) {
    std::string copy = std::string("C") + name;
    std::uint16_t in = 0, out = 0;
    ASSERT_EQ(dos->open(name, open_mode::Read, in), DosError::Ok);
    ASSERT_EQ(dos->createNew(copy, 0, out), DosError::Ok);
    std::vector<char> buffer(65536);
    std::size_t moved = 0, total = 0;
    do {
      ASSERT_EQ(dos->copyBlock(in, out, buffer.data(), buffer.size(), 1 << 20, moved), DosError::Ok);
      total += moved;
      struct stat st {};
      ASSERT_EQ(stat(tree.path(copy).c_str(), &st), 0);
      if (std::string(name) == "BIG.BIN") {
        EXPECT_EQ(std::size_t(st.st_size), total) << name;
      }
    } while (moved > 0);
    dos->close(in);
    dos->close(out);
    struct stat a {
    }, b{};
    ASSERT_EQ(stat(tree.path(host).c_str(), &a), 0);
    ASSERT_EQ(stat(tree.path(copy).c_str(), &b), 0);
    EXPECT_EQ(b.st_size, a.st_size) << name;
    EXPECT_LE(b.st_blocks, a.st_blocks + 64) << name << ": no more room than the source's";
  }
  std::ifstream in(tree.path("CBIG.BIN"), std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == content);
}

// A directory another program removed and made again while the machine
// held the old one open: a new file is named in the directory the path
// leads to now.
TEST_F(TransferTest, AnUnnamedFileIsNamedInADirectoryMadeAgainMeanwhile) {
  tree.dir("SRC");
  tree.file("SRC/a", "data");
  tree.dir("DST");
  boot();
  EXPECT_EQ(nameSet("DST\\*.*").size(), 2u);  // . and .., the directory held
  ASSERT_EQ(rmdir(tree.path("DST").c_str()), 0);
  ASSERT_EQ(mkdir(tree.path("DST").c_str(), 0755), 0);
  std::uint16_t in = 0, out = 0;
  ASSERT_EQ(dos->open("SRC\\a", open_mode::Read, in), DosError::Ok);
  ASSERT_EQ(dos->createUnnamed("DST", in, out), DosError::Ok);
  EXPECT_EQ(dos->nameUnnamed(out, "DST", "SRC\\a"), DosError::Ok);
  dos->close(out);
  dos->close(in);
  struct stat st {};
  EXPECT_EQ(stat(tree.path("DST/a").c_str(), &st), 0);
  EXPECT_EQ(nameSet("DST\\*.*").size(), 3u);
}

}  // namespace
}  // namespace kd::testing_dos
