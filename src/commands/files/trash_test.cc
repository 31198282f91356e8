// REMOVE FILES with the trash switched on: what goes is in the
// freedesktop.org trash, where Debian's trash-cli lists it and puts it
// back byte for byte; where no trash can be made, the entry stays.
#include <cstdio>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "param_name.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

// Collects the command's standard output in blocks of up to 4096 bytes until fread returns 0. The
// exit status is dropped, and a popen that fails gives the same empty string as a silent command,
// so callers judge by the text alone.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// The && chain gives status 0 only when both tools are found on the PATH.
bool HaveTrashCli() {
  return system("command -v trash-list >/dev/null && command -v trash-restore >/dev/null") == 0;
}

// Each test starts with the trash switched on by the 831 line and with a data home inside its own
// tree. A test that needs other settings writes KD.DEF or the variable again before open().
class Trash : public FilesScenario {
 protected:
  Trash() {
    writeKdDef(FilesKdDef("831 +\r\n"));
    makeDir("data");
    // The user's own trash stays out of the test, and trashed(), info() and trashCli() all look
    // into this one data home.
    setEnv("XDG_DATA_HOME", host("data"));
  }
  // The assignment reaches only the first program of the command. A pipe must therefore be wrapped
  // in sh -c, as the restores below are: the inner shell inherits the variable and hands it to
  // trash-restore. Error output is merged in, so a failed expectation prints it.
  std::string trashCli(const std::string& command) {
    return Output("cd / && XDG_DATA_HOME='" + host("data") + "' " + command + " 2>&1");
  }
  std::string trashed(std::string_view name) { return host("data/Trash/files/" + std::string(name)); }
  std::string info(std::string_view name) {
    return read("data/Trash/info/" + std::string(name) + ".trashinfo");
  }
  // A missing trash-cli is a failure, not a skip.
  void requireTrashCli() {
    ASSERT_TRUE(HaveTrashCli()) << "trash-cli is a test dependency: bash scripts/deps.sh test";
  }
};

TEST_F(Trash, MarkedEntriesGoToTheTrashAndTrashCliPutsThemBack) {
  requireTrashCli();
  makeFile("c/SRC/A.TXT", "the first file\n");
  makeFile("c/SRC/TREE/SUB/DEEP.TXT", "deep");
  makeFile("c/SRC/STAYS.TXT", "stays");
  auto before = snapshot("c/SRC");
  open();
  typeMark("A.TXT");
  typeMark("TREE");
  typeKey('d');
  again();
  EXPECT_TRUE(screenHas("to the trash C:\\SRC\\A.TXT ....")) << screenText();
  EXPECT_TRUE(screenHas("to the trash C:\\SRC\\TREE ...."));
  EXPECT_FALSE(exists("c/SRC/A.TXT"));
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_TRUE(exists("c/SRC/STAYS.TXT"));
  // A directory is one trash entry: its files keep their places below files/TREE.
  EXPECT_TRUE(std::filesystem::exists(trashed("TREE/SUB/DEEP.TXT")));
  // The closing newline makes the match cover the whole path, not just the start of a longer one.
  EXPECT_NE(info("A.TXT").find("Path=" + host("c/SRC/A.TXT") + "\n"), std::string::npos) << info("A.TXT");
  EXPECT_NE(info("A.TXT").find("DeletionDate="), std::string::npos);

  std::string list = trashCli("trash-list");
  EXPECT_NE(list.find(host("c/SRC/A.TXT")), std::string::npos) << list;
  EXPECT_NE(list.find(host("c/SRC/TREE")), std::string::npos) << list;
  // Each round restores the entry numbered 0, and the next run numbers what is left afresh. Two
  // entries take two rounds; the limit of three ends the loop when a restore fails and files/
  // never empties.
  for (int i = 0; i < 3 && !std::filesystem::is_empty(host("data/Trash/files")); ++i)
    trashCli("sh -c 'echo 0 | trash-restore " + host("c/SRC") + "'");
  EXPECT_EQ(snapshot("c/SRC"), before);
}

TEST_F(Trash, ANameTheHostKeepsOddIsPercentEncoded) {
  requireTrashCli();
  makeFile("c/SRC/with space %.txt", "odd name");
  open();
  // Entry 1 is "..", so 2 is the file. Its name is taken from the listing, so the test does not
  // depend on how the window spells it.
  typeMoveTo(std::string(entryName(kWindow1, 2)));
  ASSERT_EQ(listing(kWindow1).count, 2);  // ".." and the file
  typeKey('d');
  again();
  EXPECT_FALSE(exists("c/SRC/with space %.txt"));
  // Only the Path value is encoded, a blank as %20 and the percent sign as %25, with the slashes
  // left alone. The info file itself bears the plain name, and trash-list below shows the decoded
  // path.
  EXPECT_NE(info("with space %.txt").find("Path=" + host("c/SRC/with%20space%20%25.txt")), std::string::npos)
      << info("with space %.txt");
  std::string list = trashCli("trash-list");
  EXPECT_NE(list.find(host("c/SRC/with space %.txt")), std::string::npos) << list;
  trashCli("sh -c 'echo 0 | trash-restore " + host("c/SRC") + "'");
  EXPECT_EQ(read("c/SRC/with space %.txt"), "odd name");
}

TEST_F(Trash, TheSameNameTwiceKeepsBothInTheTrash) {
  makeFile("c/SRC/A.TXT", "one");
  open();
  typeMoveTo("A.TXT");
  typeKey('d');
  again();
  makeFile("c/SRC/A.TXT", "two");
  open();
  typeMoveTo("A.TXT");
  typeKey('d');
  again();
  EXPECT_EQ(read("data/Trash/files/A.TXT"), "one");
  // The number follows the whole name, extension included, and the info file takes the same name:
  // A.TXT.2.trashinfo. Its Path still says A.TXT, the name to restore to.
  EXPECT_EQ(read("data/Trash/files/A.TXT.2"), "two");
  EXPECT_NE(info("A.TXT.2").find("Path=" + host("c/SRC/A.TXT")), std::string::npos);
}

// One answer to the question, and whether the file then leaves for the trash.
struct ReadOnlyAnswer {
  std::string keys;
  bool gone;
};

class TrashReadOnly : public Trash, public ::testing::WithParamInterface<ReadOnlyAnswer> {};

TEST_P(TrashReadOnly, TheQuestionStillComes) {
  makeFile("c/SRC/RO.TXT", "ro");
  chmod(host("c/SRC/RO.TXT").c_str(), 0444);
  open();
  typeMoveTo("RO.TXT");
  typeKey('d');
  typeKeys(GetParam().keys);
  again();
  EXPECT_TRUE(screenHas("C:\\SRC\\RO.TXT is readonly file. Move it to the trash ([y]/n)? ")) << screenText();
  // The file is in exactly one place: gone from SRC and in the trash, or the reverse.
  EXPECT_EQ(exists("c/SRC/RO.TXT"), !GetParam().gone);
  EXPECT_EQ(std::filesystem::exists(trashed("RO.TXT")), GetParam().gone);
}

INSTANTIATE_TEST_SUITE_P(Answers, TrashReadOnly,
                         ::testing::Values(ReadOnlyAnswer{"y", true}, ReadOnlyAnswer{"n", false},
                                           ReadOnlyAnswer{"\x1b", false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the Esc
                           // byte needs a name of its own.
                           return info.param.keys == "\x1b" ? std::string("Esc") : ParamName(info.param.keys);
                         });

class TrashAll : public Trash, public ::testing::WithParamInterface<bool> {};

TEST_P(TrashAll, EveryEntryOfTheDirectoryAfterAQuestionThatSaysTrash) {
  bool yes = GetParam();
  // Without the 827 line there would be no "*.*" entry for the cursor to move to.
  writeKdDef(FilesKdDef("831 +\r\n827 +\r\n"));  // the directory's own entry shown
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/D/B.TXT", "b");
  open();
  typeMoveTo("*.*");
  typeKey('d');
  typeKeys(yes ? "y" : "n");
  again();
  if (!yes) {
    EXPECT_TRUE(screenHas("All files will be moved to the trash. OK([y]/n)?")) << screenText();
  }
  EXPECT_EQ(exists("c/SRC/A.TXT"), !yes);
  EXPECT_EQ(exists("c/SRC/D"), !yes);
  // Choosing the directory's own entry empties it; the directory itself stays after either answer.
  EXPECT_TRUE(exists("c/SRC"));
  if (yes) {
    EXPECT_EQ(read("data/Trash/files/D/B.TXT"), "b");
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, TrashAll, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

// No trash can be made where the data home cannot be: the entry stays,
// a line names it, nothing is deleted instead.
TEST_F(Trash, WhereNoTrashCanBeMadeTheEntryStays) {
  // A plain file in the path makes creating the directory fail for root too, whom permission bits
  // would not stop.
  makeFile("blocker", "a file where the data home would be");
  setEnv("XDG_DATA_HOME", host("blocker/data"));
  makeFile("c/SRC/A.TXT", "keep me");
  open();
  typeMoveTo("A.TXT");
  typeKey('d');
  again();
  EXPECT_EQ(read("c/SRC/A.TXT"), "keep me");
  EXPECT_TRUE(screenHas("can't move to the trash C:\\SRC\\A.TXT")) << screenText();
  EXPECT_EQ(underCursor(kWindow1), "A.TXT");  // a failure keeps the cursor on it
}

TEST_F(Trash, WithoutTheSwitchTheEntryIsDeleted) {
  // Replaces the KD.DEF the constructor wrote, this time without the 831 line.
  writeKdDef(FilesKdDef());
  makeFile("c/SRC/A.TXT", "a");
  open();
  typeMoveTo("A.TXT");
  typeKey('d');
  again();
  EXPECT_FALSE(exists("c/SRC/A.TXT"));
  EXPECT_FALSE(exists("data/Trash"));
  EXPECT_TRUE(screenHas("deleted C:\\SRC\\A.TXT ...."));
}

// Another file system: a tmpfs mounted for the test (root only).
class TrashOnAMount : public Trash {
 protected:
  // A skip returns at once, so mounted_ stays false and TearDown, which still runs, unmounts
  // nothing. The drive is mapped only once the tmpfs is in place.
  void SetUp() override {
    makeDir("mnt");
    if (geteuid() != 0 || mount("kdtest", host("mnt").c_str(), "tmpfs", 0, "size=4m,mode=0755") != 0)
      GTEST_SKIP() << "mounting a tmpfs needs root";
    mounted_ = true;
    mapDrive('D', "mnt");
  }
  void TearDown() override {
    // MNT_DETACH takes the mount out of the tree even while something still uses it.
    if (mounted_) umount2(host("mnt").c_str(), MNT_DETACH);
  }
  // Call this after the test's files are made, since nothing can be written to the mount
  // afterwards.
  void readOnly() { mount(nullptr, host("mnt").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr); }
  bool mounted_ = false;
};

TEST_F(TrashOnAMount, AnotherFileSystemHasItsOwnTrashAtItsTop) {
  requireTrashCli();
  makeFile("mnt/WORK/A.TXT", "on the mount");
  open("D:\\WORK", "C:\\DST");
  typeMoveTo("A.TXT");
  typeKey('d');
  again();
  // The trash of a mount carries the user's id in its name, for root .Trash-0.
  std::string trash = "mnt/.Trash-" + std::to_string(geteuid());
  struct stat st {};
  ASSERT_EQ(stat(host(trash).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(read(trash + "/files/A.TXT"), "on the mount");
  // Here Path is relative to the top of the mount, unlike the absolute path in the data home's
  // trash; trash-list puts the mount point back in front.
  EXPECT_NE(read(trash + "/info/A.TXT.trashinfo").find("Path=WORK/A.TXT\n"), std::string::npos);
  EXPECT_FALSE(exists("data/Trash"));
  std::string list = trashCli("trash-list");
  EXPECT_NE(list.find(host("mnt/WORK/A.TXT")), std::string::npos) << list;
}

TEST_F(TrashOnAMount, OnAReadOnlyMountTheEntryStaysAndALineNamesIt) {
  makeFile("mnt/WORK/A.TXT", "read-only");
  readOnly();
  open("D:\\WORK", "C:\\DST");
  typeMoveTo("A.TXT");
  typeKey('d');
  again();
  EXPECT_EQ(read("mnt/WORK/A.TXT"), "read-only");
  EXPECT_TRUE(screenHas("can't move to the trash D:\\WORK\\A.TXT")) << screenText();
}

}  // namespace
}  // namespace kd::files_test
