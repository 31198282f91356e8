#include "commands/files/move_files.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class Move : public FilesScenario {
 protected:
  Move() {
    makeDir("other");
    mapDrive('D', "other");
  }
  // lstat looks at the entry itself, so a link gives its own inode and not that of its target.
  ino_t inode(std::string_view rel) {
    struct stat st {};
    lstat(host(rel).c_str(), &st);
    return st.st_ino;
  }
};

TEST_F(Move, OnOneDriveAFileIsRenamedWithItsTimeAndAttributes) {
  makeFile("c/SRC/A.TXT", "a", {2018, 3, 4});
  chmod(host("c/SRC/A.TXT").c_str(), 0444);
  makeFile("c/SRC/B.TXT", "b");
  ino_t before = inode("c/SRC/A.TXT");
  open();
  typeMoveTo("A.TXT");
  typeKey('m');
  again();
  EXPECT_FALSE(exists("c/SRC/A.TXT"));
  // The same inode also stands for the time and the read-only mode, which are not checked
  // separately.
  EXPECT_EQ(inode("c/DST/A.TXT"), before);  // renamed, no data copied
  EXPECT_TRUE(screenHas("move C:\\SRC\\A.TXT ---> C:\\DST\\A.TXT ...."));
  EXPECT_FALSE(screenHas("copy "));
  EXPECT_EQ(underCursor(kWindow2), "A.TXT");
  EXPECT_EQ(underCursor(kWindow1), "B.TXT");
}

TEST_F(Move, ToAnotherDriveAFileIsCopiedThenDeleted) {
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/B.TXT", "b");
  open("C:\\SRC", "D:\\");
  typeMoveTo("B.TXT");
  typeKey('m');
  again();
  EXPECT_FALSE(exists("c/SRC/B.TXT"));
  EXPECT_EQ(read("other/B.TXT"), "b");
  EXPECT_TRUE(screenHas("copy C:\\SRC\\B.TXT ---> D:\\B.TXT ...."));
  EXPECT_TRUE(screenHas("deleted C:\\SRC\\B.TXT ...."));
  EXPECT_EQ(underCursor(kWindow1), "A.TXT");  // the cursor was on the last entry
}

// Names whose aliases met: the second of each pair has another alias
// until the first goes, and then the first one's.
const char* const kAliasesMet[] = {"file00550.txt", "file03580.txt", "file02250.txt",
                                   "file04395.txt", "file07587.txt", "file09448.txt"};

class MoveAliasesMet : public Move, public ::testing::WithParamInterface<const char*> {};

TEST_P(MoveAliasesMet, EveryMarkedNameGoesThoughItsAliasMoved) {
  for (const char* name : kAliasesMet) makeFile(std::string("c/SRC/") + name, name);
  open("C:\\SRC", GetParam());
  for (int k = 1; k <= listing(kWindow1).count; ++k)
    if (entryName(kWindow1, k) != "..") typeMark(entryName(kWindow1, k));
  typeKey('m');
  again();
  std::string to = std::string(GetParam()) == "D:\\" ? "other/" : "c/DST/";
  for (const char* name : kAliasesMet) {
    EXPECT_FALSE(exists(std::string("c/SRC/") + name)) << name;
    EXPECT_EQ(read(to + name), name);
  }
  EXPECT_FALSE(screenHas("not moved")) << screenText();
}

INSTANTIATE_TEST_SUITE_P(Move, MoveAliasesMet, ::testing::Values("C:\\DST", "D:\\"),
                         [](const auto& info) { return info.index == 0 ? "OnOneDrive" : "ToAnotherDrive"; });

TEST_F(Move, ASkippedCopyLeavesTheSource) {
  // The contents run against the dates: "new" is from 2019 and "old" from 2020. The destination is
  // the later file, so the copy is skipped and the source must not be deleted.
  makeFile("c/SRC/A.TXT", "new", {2019, 1, 1});
  makeFile("c/DST/A.TXT", "old", {2020, 1, 1});
  open();
  typeMoveTo("A.TXT");
  typeKey('m');
  again();
  EXPECT_EQ(read("c/SRC/A.TXT"), "new");
  EXPECT_EQ(read("c/DST/A.TXT"), "old");
  EXPECT_TRUE(screenHas("skip C:\\SRC\\A.TXT"));
}

TEST_F(Move, BothWindowsOnOneDirectorySkipEveryEntry) {
  makeFile("c/SRC/A.TXT", "a");
  makeDir("c/SRC/SUB");
  auto before = snapshot("c");
  open("C:\\SRC", "C:\\SRC");
  typeMark("A.TXT");
  typeMark("SUB");
  typeKey('m');
  again();
  EXPECT_EQ(snapshot("c"), before);
  // The destination of SUB is C:\SRC\SUB itself, so MoveEntry skips it before anything is renamed.
  EXPECT_TRUE(screenHas("skip C:\\SRC\\SUB ...."));
}

TEST_F(Move, AMarkedDirectoryMovesEntryByEntryAndGoes) {
  makeFile("c/SRC/TREE/A.TXT", "a");
  makeFile("c/SRC/TREE/SUB/B.TXT", "b");
  std::filesystem::create_symlink("A.TXT", host("c/SRC/TREE/LINK"));
  ino_t before = inode("c/SRC/TREE/SUB/B.TXT");
  open();
  typeMark("TREE");
  typeKey('m');
  again();
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_EQ(read("c/DST/TREE/A.TXT"), "a");
  // The inode of a file two levels down shows that the nested entries are renamed as well,
  // although their directories are made anew.
  EXPECT_EQ(inode("c/DST/TREE/SUB/B.TXT"), before);
  EXPECT_EQ(std::filesystem::read_symlink(host("c/DST/TREE/LINK")), "A.TXT");
}

// Another program writes over the small files of a directory moved to
// another drive, in place and at their size, while the large ones are
// copied: each small file arrives as it was last written, never as it
// was before (its source, removed, kept the rest).
TEST_F(Move, ToAnotherDriveEachFileArrivesAsLastWrittenBeforeItsSourceWent) {
  writeKdDef(FilesKdDef("714 4096\r\n"));  // a large file is copied in several blocks
  std::vector<std::string> small;
  for (int i = 0; i < 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 3 == 0 ? "L%02d.BIN" : "S%02d.TXT", i);
    if (i % 3 == 0) {
      makeFile(std::string("c/SRC/TREE/") + name, std::string(std::size_t(1) << 20, 'l'));
    } else {
      small.push_back(name);
      makeFile(std::string("c/SRC/TREE/") + name, "v000");
    }
  }
  std::map<std::string, std::string> last;
  for (const std::string& name : small) last[name] = "v000";
  int version = 0;
  // Only while a large file is copied, which is open then.
  auto largeOpen = [&] {
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      std::string to = std::filesystem::read_symlink(e.path(), ec).string();
      if (!ec && to.rfind(host("c/SRC/TREE/L"), 0) == 0) return to;
    }
    return std::string();
  };
  std::string large;
  shiftPollHook = [&] {
    std::string now = largeOpen();
    if (now.empty()) return std::uint8_t(0);
    // The first writes a clock tick of the coarsest kernel after the
    // next file was looked at.
    if (std::exchange(large, now) != now) std::this_thread::sleep_for(std::chrono::milliseconds(11));
    char data[8];
    std::snprintf(data, sizeof data, "v%03d", ++version % 1000);
    for (const std::string& name : small) {
      int fd = ::open(host("c/SRC/TREE/" + name).c_str(), O_WRONLY);
      if (fd < 0) continue;  // moved already
      if (::pwrite(fd, data, 4, 0) == 4) last[name] = data;
      ::close(fd);
    }
    return std::uint8_t(0);
  };
  open("C:\\SRC", "D:\\");
  typeMark("TREE");
  typeKey('m');
  again();
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_GT(version, 12);
  for (const std::string& name : small) EXPECT_EQ(read("other/TREE/" + name), last[name]) << name;
}

TEST_F(Move, AReadOnlyFileKeptByItsAnswerKeepsItsDirectory) {
  makeFile("c/SRC/TREE/RO.TXT", "ro");
  makeFile("c/SRC/TREE/PLAIN.TXT", "plain");
  chmod(host("c/SRC/TREE/RO.TXT").c_str(), 0444);
  open("C:\\SRC", "D:\\");
  typeMark("TREE");
  typeKey('m');
  // The "n" answers the question DeletePath asks after the copy. RO.TXT is therefore on both
  // drives, and TREE cannot be removed because it is not empty.
  typeKeys("n");
  again();
  EXPECT_EQ(read("c/SRC/TREE/RO.TXT"), "ro");
  EXPECT_EQ(read("other/TREE/RO.TXT"), "ro");
  EXPECT_FALSE(exists("c/SRC/TREE/PLAIN.TXT"));
  EXPECT_EQ(read("other/TREE/PLAIN.TXT"), "plain");
}

// The source of a move to another drive is looked at afresh once its copy
// is whole: a read-only one goes only after the question, and its copy
// keeps the bit.
TEST_F(Move, ToAnotherDriveAReadOnlyFileGoesAfterItsAnswer) {
  makeFile("c/SRC/TREE/RO.TXT", "ro");
  chmod(host("c/SRC/TREE/RO.TXT").c_str(), 0444);
  open("C:\\SRC", "D:\\");
  typeMark("TREE");
  typeKey('m');
  typeKeys("y");
  again();
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_EQ(read("other/TREE/RO.TXT"), "ro");
  struct stat st {};
  ASSERT_EQ(stat(host("other/TREE/RO.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_TRUE(screenHas("C:\\SRC\\TREE\\RO.TXT is readonly file. Choice remove or not ([y]/n)? "))
      << screenText();
  EXPECT_TRUE(screenHas("deleted C:\\SRC\\TREE\\RO.TXT ....")) << screenText();
}

TEST_F(Move, TheOwnEntryMovesTheFilesAndLeavesTheSubdirectories) {
  writeKdDef(FilesKdDef("827 +\r\n"));
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/SUB/B.TXT", "b");
  open();
  typeMoveTo("*.*");
  typeKey('m');
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "a");
  // "*.*" selects the files of SRC only, so SUB stays with its content and no SUB appears in DST.
  EXPECT_TRUE(exists("c/SRC/SUB/B.TXT"));
  EXPECT_FALSE(exists("c/DST/SUB"));
}

}  // namespace
}  // namespace kd::files_test
