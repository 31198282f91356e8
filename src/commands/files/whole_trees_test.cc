// The file commands over trees as a host has them: deeper than a DOS
// path reaches, names that differ only in case, directories that may not
// be read, permission bits. Every tree is compared whole, contents and
// modes, before and after; anything that could not be done is counted at
// the end of the command.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class WholeTrees : public FilesScenario {
 protected:
  // Every entry below rel: its kind, mode bits and content (or target).
  std::map<std::string, std::string> tree(std::string_view rel) {
    std::map<std::string, std::string> out;
    namespace fs = std::filesystem;
    for (auto& e : fs::recursive_directory_iterator(host(rel))) {
      std::string name = fs::relative(e.path(), host(rel)).string();
      struct stat st {};
      lstat(e.path().c_str(), &st);
      std::string mode = std::to_string(st.st_mode & 07777);
      if (e.is_symlink())
        out[name] = "l " + fs::read_symlink(e.path()).string();
      else if (e.is_directory())
        out[name + "/"] = "d " + mode;
      else
        out[name] = "f " + mode + " " + read(std::string(rel) + "/" + name);
    }
    return out;
  }
  // A chain of levels directories of ten-letter names, a file in each.
  std::string makeDeepChain(std::string_view below, int levels) {
    std::string rel(below);
    for (int i = 0; i < levels; ++i) {
      rel += "/LEVEL" + std::to_string(1000 + i);
      makeFile(rel + "/FILE.TXT", "level " + std::to_string(i));
    }
    return rel;
  }
  bool shows(std::string_view text) { return screenHas(text); }
};

TEST_F(WholeTrees, ACopyOfATreeDeeperThanDosPathsArrivesWhole) {
  makeDeepChain("c/SRC/DEEP", 12);
  auto before = tree("c/SRC/DEEP");
  open();
  typeMark("DEEP");
  typeKey('c');
  again();
  EXPECT_EQ(tree("c/DST/DEEP"), before);
  EXPECT_EQ(tree("c/SRC/DEEP"), before);
  EXPECT_TRUE(shows("finished....")) << screenText();
  EXPECT_FALSE(shows("not copied")) << screenText();
}

TEST_F(WholeTrees, AHundredLevelsAreCopiedMovedAndRemovedWhole) {
  makeDir("other");
  mapDrive('D', "other");
  makeDeepChain("c/SRC/DEEP", 100);
  auto before = tree("c/SRC/DEEP");
  open("C:\\SRC", "D:\\");
  typeMark("DEEP");
  typeKey('c');
  again();
  EXPECT_EQ(tree("other/DEEP"), before);
  std::filesystem::remove_all(host("other/DEEP"));
  open("C:\\SRC", "D:\\");
  typeMark("DEEP");
  typeKey('m');
  again();
  EXPECT_EQ(tree("other/DEEP"), before);
  EXPECT_FALSE(exists("c/SRC/DEEP"));
  open("D:\\", "C:\\SRC");
  typeMark("DEEP");
  typeKey('d');
  again();
  EXPECT_FALSE(exists("other/DEEP")) << screenText();
  EXPECT_TRUE(shows("finished....")) << screenText();
}

TEST_F(WholeTrees, NamesThatDifferOnlyInCaseEachMoveToAnotherDrive) {
  makeDir("other");
  mapDrive('D', "other");
  makeFile("c/SRC/TWINS/README", "upper");
  makeFile("c/SRC/TWINS/readme", "lower");
  makeFile("c/SRC/TWINS/Dir/a.txt", "in Dir");
  makeFile("c/SRC/TWINS/dir/a.txt", "in dir");
  auto before = tree("c/SRC/TWINS");
  open("C:\\SRC", "D:\\");
  typeMark("TWINS");
  typeKey('m');
  again();
  EXPECT_EQ(tree("other/TWINS"), before);
  EXPECT_FALSE(exists("c/SRC/TWINS")) << screenText();
}

TEST_F(WholeTrees, FileInfoCountsEveryLevelOfADeepTree) {
  makeDeepChain("c/SRC/DEEP", 100);
  open();
  typeMark("DEEP");
  typeKey('f');
  again();
  EXPECT_EQ(rowText(3).substr(1, 65), "Marked Entrys       1 / Total files       100 / Directorys    101");
}

TEST_F(WholeTrees, NamesThatDifferOnlyInCaseEachArriveUnderTheirOwnName) {
  makeFile("c/SRC/TWINS/README", "upper");
  makeFile("c/SRC/TWINS/readme", "lower");
  makeFile("c/SRC/TWINS/ReadMe", "mixed");
  makeFile("c/SRC/TWINS/Dir/a.txt", "in Dir");
  makeFile("c/SRC/TWINS/dir/a.txt", "in dir");
  makeFile("c/SRC/TWINS/FAQ.html", "FAQ");
  makeFile("c/SRC/TWINS/faq.html", "faq");
  auto before = tree("c/SRC/TWINS");
  open();
  typeMark("TWINS");
  typeKey('c');
  again();
  EXPECT_EQ(tree("c/DST/TWINS"), before);
  EXPECT_FALSE(shows("Cannot write to disk")) << screenText();
}

// A file system that folds case (vfat here, as a Samba share does) holds
// one of two names that differ in case alone: the second of a pair is a
// failure line naming both, and nothing is written over the first.
TEST_F(WholeTrees, OnADiskThatFoldsCaseTheSecondTwinIsAFailureNamingBoth) {
  makeDir("vfat");
  std::string image = host("vfat.img"), at = host("vfat");
  if (std::system(("mkfs.vfat -C '" + image + "' 4096 >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no vfat image: mkfs.vfat (dosfstools) is missing";
  if (std::system(("mount -o loop '" + image + "' '" + at + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "the vfat image cannot be mounted here (no loop device or no vfat in this kernel)";
  struct Unmount {
    std::string at;
    ~Unmount() { std::system(("umount '" + at + "'").c_str()); }
  } unmount{at};
  mapDrive('D', "vfat");
  makeFile("c/SRC/TWINS/README", "upper");
  makeFile("c/SRC/TWINS/readme", "lower");
  makeFile("c/SRC/TWINS/Dir/a.txt", "in Dir");
  makeFile("c/SRC/TWINS/dir/a.txt", "in dir");
  open("C:\\SRC", "D:\\");
  typeMark("TWINS");
  typeKey('c');
  again();
  namespace fs = std::filesystem;
  std::vector<std::string> files, dirs;
  for (auto& e : fs::directory_iterator(host("vfat/TWINS")))
    (e.is_directory() ? dirs : files).push_back(e.path().filename().string());
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(dirs.size(), 1u);
  std::string file = files[0], dir = dirs[0];
  EXPECT_EQ(read("vfat/TWINS/" + file), file == "README" ? "upper" : "lower");
  EXPECT_EQ(read("vfat/TWINS/" + dir + "/a.txt"), dir == "Dir" ? "in Dir" : "in dir");
  std::string otherFile = file == "README" ? "readme" : "README", otherDir = dir == "Dir" ? "dir" : "Dir";
  EXPECT_TRUE(
      shows("C:\\SRC\\TWINS\\" + otherFile + " and D:\\TWINS\\" + file + " are one name on this disk."))
      << screenText();
  EXPECT_TRUE(shows("C:\\SRC\\TWINS\\" + otherDir + " and D:\\TWINS\\" + dir + " are one name on this disk."))
      << screenText();
  EXPECT_TRUE(shows("finished.... 2 entries were not copied.")) << screenText();
}

// A copy is never more open than its source, nor less: files and
// directories keep their permission bits, their owner (as root) and their
// times, as cp -p keeps them.
TEST_F(WholeTrees, ModesOwnersAndTimesTravelWithTheTree) {
  makeFile("c/SRC/KEYS/key.pem", "secret");
  makeFile("c/SRC/KEYS/run.sh", "#!/bin/sh\n");
  makeFile("c/SRC/KEYS/private/notes.txt", "mine");
  makeFile("c/SRC/KEYS/shared/readme", "all");
  chmod(host("c/SRC/KEYS/key.pem").c_str(), 0600);
  chmod(host("c/SRC/KEYS/run.sh").c_str(), 0755);
  chmod(host("c/SRC/KEYS/private/notes.txt").c_str(), 0640);
  chmod(host("c/SRC/KEYS/private").c_str(), 0700);
  chmod(host("c/SRC/KEYS/shared").c_str(), 0555);
  chmod(host("c/SRC/KEYS").c_str(), 0750);
  bool root = geteuid() == 0;
  if (root) lchown(host("c/SRC/KEYS/key.pem").c_str(), 65534, 65534);
  setTime("c/SRC/KEYS/private", {2015, 3, 4, 5, 6, 8});
  auto before = tree("c/SRC/KEYS");
  open();
  typeMark("KEYS");
  typeKey('c');
  again();
  EXPECT_EQ(tree("c/DST/KEYS"), before);
  struct stat a {
  }, b{};
  stat(host("c/SRC/KEYS/private").c_str(), &a);
  stat(host("c/DST/KEYS/private").c_str(), &b);
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
  stat(host("c/DST/KEYS").c_str(), &b);
  EXPECT_EQ(b.st_mode & 07777, 0750u);
  if (root) {
    stat(host("c/DST/KEYS/key.pem").c_str(), &b);
    EXPECT_EQ(b.st_uid, 65534u);
  }
}

// Every directory of a copied tree, on the same drive or another, gets
// its source's mode and modification time, to the nanosecond, once its
// own entries are in: one written into after it was given its times
// would show the time of the copy, and a directory its owner alone may
// enter, or none may write, stays so.
TEST_F(WholeTrees, EveryDirectoryOfACopiedTreeKeepsItsModeAndTime) {
  struct Dir {
    const char* rel;
    mode_t mode;
  };
  const Dir dirs[] = {{"TREE/ONE/TWO/THREE", 0711}, {"TREE/ONE/TWO", 0700},     {"TREE/ONE/shut", 0500},
                      {"TREE/ONE", 0755},           {"TREE/a long name", 0775}, {"TREE", 0750}};
  makeDir("other");
  mapDrive('D', "other");
  for (const Dir& d : dirs) makeFile(std::string("c/SRC/") + d.rel + "/F.TXT", d.rel);
  long nanos = 123456789;
  for (const Dir& d : dirs) {  // the deepest first: a level's times stay once set
    std::string path = host(std::string("c/SRC/") + d.rel);
    ASSERT_EQ(chmod(path.c_str(), d.mode), 0);
    timespec times[2] = {{1400000000, nanos}, {1500000000 + nanos % 1000, nanos}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    nanos += 111111;
  }
  for (const char* to : {"C:\\DST", "D:\\"}) {
    std::string there = std::string(to) == "D:\\" ? "other/" : "c/DST/";
    open("C:\\SRC", to);
    typeMark("TREE");
    typeKey('c');
    again();
    EXPECT_TRUE(shows("finished....")) << to;
    for (const Dir& d : dirs) {
      struct stat a {
      }, b{};
      ASSERT_EQ(stat(host(std::string("c/SRC/") + d.rel).c_str(), &a), 0);
      ASSERT_EQ(stat(host(there + d.rel).c_str(), &b), 0) << to << " " << d.rel;
      EXPECT_EQ(b.st_mode & 07777, d.mode) << to << " " << d.rel;
      EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec) << to << " " << d.rel;
      EXPECT_EQ(b.st_mtim.tv_nsec, a.st_mtim.tv_nsec) << to << " " << d.rel;
      EXPECT_EQ(read(there + d.rel + "/F.TXT"), d.rel);
    }
  }
}

// A name another program puts into a directory the copy has just made,
// before the copy comes to its files, meets the same-name policy as any
// name found there: with "never" the other program's file stays as it
// was, nothing fails, and the rest of the tree arrives.
TEST_F(WholeTrees, ANameAnotherProgramPutsIntoADirectoryJustMadeMeetsTheSameNamePolicy) {
  option(copy_option::Never);
  makeFile("c/SRC/TREE/SUB/F.TXT", "ours");
  makeFile("c/SRC/TREE/SUB/G.TXT", "ours too");
  makeFile("c/SRC/TREE/H.TXT", "top");
  open();
  typeMark("TREE");
  typeKey('c');
  bool put = false;
  shiftPollHook = [&] {
    if (!put && exists("c/DST/TREE/SUB")) {  // made, and none of its files copied yet
      put = true;
      std::ofstream(host("c/DST/TREE/SUB/F.TXT"), std::ios::binary) << "theirs";
    }
    return std::uint8_t(0);
  };
  again();
  ASSERT_TRUE(put);
  EXPECT_EQ(read("c/DST/TREE/SUB/F.TXT"), "theirs");
  EXPECT_EQ(read("c/DST/TREE/SUB/G.TXT"), "ours too");
  EXPECT_EQ(read("c/DST/TREE/H.TXT"), "top");
  EXPECT_TRUE(shows("already exist")) << screenText();
  EXPECT_FALSE(shows("Cannot write to disk")) << screenText();
}

// A directory moved on one file system is made anew and its files renamed
// into it: it keeps the mode, owner and times it had.
TEST_F(WholeTrees, AMovedDirectoryKeepsItsModeOwnerAndTimes) {
  makeFile("c/SRC/PRIV/diary.txt", "dear diary");
  chmod(host("c/SRC/PRIV").c_str(), 0700);
  setTime("c/SRC/PRIV", {2014, 1, 2, 3, 4, 6});
  bool root = geteuid() == 0;
  if (root) lchown(host("c/SRC/PRIV").c_str(), 65534, 65534);
  struct stat a {
  }, b{};
  stat(host("c/SRC/PRIV").c_str(), &a);
  auto before = tree("c/SRC/PRIV");
  open();
  typeMark("PRIV");
  typeKey('m');
  again();
  EXPECT_FALSE(exists("c/SRC/PRIV"));
  EXPECT_EQ(tree("c/DST/PRIV"), before);
  ASSERT_EQ(stat(host("c/DST/PRIV").c_str(), &b), 0);
  EXPECT_EQ(b.st_mode & 07777, 0700u);
  EXPECT_EQ(b.st_uid, a.st_uid);
  EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec);
}

// A link is removed, and moved, by itself: the read-only file it points
// to neither stops it nor is touched.
TEST_F(WholeTrees, ALinkToAReadOnlyFileIsRemovedAndMovedByItself) {
  makeDir("other");
  mapDrive('D', "other");
  makeFile("c/SRC/RO.TXT", "read only");
  chmod(host("c/SRC/RO.TXT").c_str(), 0444);
  ASSERT_EQ(symlink("RO.TXT", host("c/SRC/GONE").c_str()), 0);
  ASSERT_EQ(symlink(host("c/SRC/RO.TXT").c_str(), host("c/SRC/MOVED").c_str()), 0);
  open("C:\\SRC", "D:\\");
  typeMoveTo("GONE");
  typeKey('d');
  again();
  EXPECT_FALSE(std::filesystem::is_symlink(host("c/SRC/GONE"))) << screenText();
  EXPECT_EQ(read("c/SRC/RO.TXT"), "read only");
  open("C:\\SRC", "D:\\");
  typeMoveTo("MOVED");
  typeKey('m');
  again();
  EXPECT_FALSE(std::filesystem::is_symlink(host("c/SRC/MOVED"))) << screenText();
  EXPECT_TRUE(std::filesystem::is_symlink(host("other/MOVED")));
  EXPECT_EQ(read("c/SRC/RO.TXT"), "read only");
}

// A sparse file stays sparse: its holes are not written out as zeros.
TEST_F(WholeTrees, ASparseFileStaysSparse) {
  constexpr off_t kSize = off_t(1) << 30;
  makeFile("c/SRC/SPARSE.IMG");
  {
    int fd = ::open(host("c/SRC/SPARSE.IMG").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    for (off_t at : {off_t(0), kSize / 2, kSize - 5}) ASSERT_EQ(pwrite(fd, "data!", 5, at), 5);
    ::close(fd);
  }
  struct stat a {
  }, b{};
  stat(host("c/SRC/SPARSE.IMG").c_str(), &a);
  if (a.st_blocks * 512 >= a.st_size) GTEST_SKIP() << "this file system keeps no holes";
  open();
  typeMoveTo("SPARSE.IMG");
  typeKey('c');
  again();
  ASSERT_EQ(stat(host("c/DST/SPARSE.IMG").c_str(), &b), 0) << screenText();
  EXPECT_EQ(b.st_size, kSize);
  EXPECT_LE(b.st_blocks, a.st_blocks + 64);
  int fd = ::open(host("c/DST/SPARSE.IMG").c_str(), O_RDONLY);
  for (off_t at : {off_t(0), kSize / 2, kSize - 5}) {
    char got[6] = {};
    EXPECT_EQ(pread(fd, got, 5, at), 5);
    EXPECT_STREQ(got, "data!");
  }
  char zero = 1;
  EXPECT_EQ(pread(fd, &zero, 1, kSize / 4), 1);
  EXPECT_EQ(zero, 0);
  ::close(fd);
}

// While a file is being written its copy is no more open than the source.
TEST_F(WholeTrees, AFileBeingCopiedIsNeverMoreOpenThanItsSource) {
  makeFile("c/SRC/key.pem", std::string(8 << 20, 'k'));
  chmod(host("c/SRC/key.pem").c_str(), 0600);
  open();
  typeMoveTo("KEY.PEM");
  typeKey('c');
  int looks = 0;
  mode_t widest = 0;
  std::uintmax_t named = std::uintmax_t(8 << 20);  // the size under its name, whenever it had one
  shiftPollHook = [&] {
    for (const struct stat& st : filesOpenIn("c/DST")) widest |= st.st_mode & 0777, ++looks;
    if (exists("c/DST/key.pem")) named = std::filesystem::file_size(host("c/DST/key.pem"));
    return std::uint8_t(0);
  };
  again();
  EXPECT_GT(looks, 0);
  EXPECT_EQ(widest, 0600u);
  EXPECT_EQ(named, std::uintmax_t(8 << 20)) << "a file under its name before it was complete";
  EXPECT_EQ(read("c/DST/key.pem").size(), std::size_t(8 << 20));
}

// Over an existing file (the work file takes its place) the same holds.
TEST_F(WholeTrees, AFileCopiedOverAnotherIsNeverMoreOpenThanItsSource) {
  option(0);
  makeFile("c/SRC/key.pem", std::string(8 << 20, 'k'));
  chmod(host("c/SRC/key.pem").c_str(), 0600);
  makeFile("c/DST/key.pem", "old");
  chmod(host("c/DST/key.pem").c_str(), 0644);
  open();
  typeMoveTo("KEY.PEM");
  typeKey('c');
  int looks = 0;
  mode_t widest = 0;
  shiftPollHook = [&] {
    for (const struct stat& st : filesOpenIn("c/DST")) widest |= st.st_mode & 0777, ++looks;
    return std::uint8_t(0);
  };
  again();
  EXPECT_GT(looks, 0);
  EXPECT_EQ(widest, 0600u);
  EXPECT_EQ(read("c/DST/key.pem").size(), std::size_t(8 << 20));
  struct stat st {};
  stat(host("c/DST/key.pem").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A directory the window has shown, moved to another drive and back in
// the same run: the directory made again in its place takes every file,
// not the one the filer still knew by that path.
TEST_F(WholeTrees, ADirectoryShownThenMovedAwayAndBackArrivesWhole) {
  makeDir("other");
  mapDrive('D', "other");
  makeFile("c/SRC/H/a.txt", "a");
  makeFile("c/SRC/H/b.txt", "b");
  auto before = tree("c/SRC/H");
  writeKdDef(FilesKdDef("006 W\r\n013 [BS]\r\n000 [CR]\r\n018 A\r\n"));
  open("C:\\SRC", "D:\\");
  typeMoveTo("H");
  typeEnter();       // into H, the window shows it
  typeBackspace(1);  // back, the cursor on H
  typeKeys(" m");    // mark H, move it to D:
  typeKeys("wam");   // the windows exchanged: all of D: back to C:\SRC
  again();
  EXPECT_EQ(tree("c/SRC/H"), before) << screenText();
  EXPECT_FALSE(exists("other/H")) << screenText();
  EXPECT_FALSE(shows("not moved")) << screenText();
}

}  // namespace
}  // namespace kd::files_test
