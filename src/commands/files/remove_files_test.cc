/*
 * Drives the remove command by typed keys on real host files and checks both the disk and the
 * screen. The answers to its questions are typed ahead of again(), so they must stand in the order
 * in which the walk asks: a directory's own question comes before those of its entries. Which
 * questions come up depends on the read-only state that chmod gives the files on the host.
 */
#include "commands/files/remove_files.h"

#include <sys/stat.h>

#include "param_name.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

using Remove = FilesScenario;

TEST_F(Remove, TheCursorFileGoesWithoutAQuestionAndTheCursorMovesOn) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/B.TXT");
  makeFile("c/SRC/C.TXT");
  open();
  typeMoveTo("B.TXT");
  typeKey('d');
  again();
  EXPECT_FALSE(exists("c/SRC/B.TXT"));
  EXPECT_TRUE(exists("c/SRC/A.TXT"));
  // The list as it was is "..", A, B, C: the cursor's entry was number 3 of 4, so NameAfterRemoval
  // takes number 4.
  EXPECT_EQ(underCursor(kWindow1), "C.TXT");
  EXPECT_TRUE(screenHas("deleted C:\\SRC\\B.TXT ...."));
}

// Hidden, system and archive stand in no removal's way: they are not
// cleared first, so a file system that cannot store them removes files
// and trees all the same.
TEST_F(Remove, FilesGoOnAFileSystemWithoutStoredAttributes) {
  options.extendedAttributes = false;
  makeFile("c/SRC/TREE/SUB/A.TXT");
  makeFile("c/SRC/TREE/.hidden");
  makeFile("c/SRC/B.TXT");
  open();
  typeMark("B.TXT");
  typeMark("TREE");
  typeKey('d');
  again();
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_FALSE(exists("c/SRC/B.TXT"));
  EXPECT_FALSE(screenHas("can't delete"));
}

// Names whose aliases met: the second of each pair has another alias
// until the first goes, and then the first one's. Each marked one goes.
TEST_F(Remove, EveryMarkedNameGoesThoughItsAliasMoved) {
  const char* const names[] = {"file00550.txt", "file03580.txt", "file02250.txt",
                               "file04395.txt", "file07587.txt", "file09448.txt"};
  for (const char* name : names) makeFile(std::string("c/SRC/") + name, name);
  open();
  for (int k = 1; k <= listing(kWindow1).count; ++k)
    if (entryName(kWindow1, k) != "..") typeMark(entryName(kWindow1, k));
  typeKey('d');
  again();
  for (const char* name : names) EXPECT_FALSE(exists(std::string("c/SRC/") + name)) << name;
  EXPECT_FALSE(screenHas("not removed")) << screenText();
}

TEST_F(Remove, TheLastEntryLeavesTheCursorOnTheOneBefore) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/B.TXT");
  open();
  typeMoveTo("B.TXT");
  typeKey('d');
  again();
  // B.TXT was number 3 of 3 and has no next one, so the cursor steps back to number 2.
  EXPECT_EQ(underCursor(kWindow1), "A.TXT");
}

TEST_F(Remove, AMarkedTreeGoesWithItsReadOnlyFilesAfterTheirQuestion) {
  makeFile("c/SRC/TREE/SUB/RO.TXT", "ro");
  makeFile("c/SRC/TREE/PLAIN.TXT");
  chmod(host("c/SRC/TREE/SUB/RO.TXT").c_str(), 0444);
  std::filesystem::create_directory_symlink(host("c/DST"), host("c/SRC/TREE/LINK"));
  makeFile("c/DST/KEEP.TXT", "keep");
  open();
  typeMark("TREE");
  typeKey('d');
  // One answer is enough: RO.TXT alone is read-only, and a link is removed without a question.
  typeKeys("y");
  again();
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_EQ(read("c/DST/KEEP.TXT"), "keep");  // the link went, not what it points to
}

struct ReadOnlyCase {
  std::string answer;
  // The directory shares this fate: while A.TXT is inside, it cannot be removed.
  bool fileGone;
  bool plainGone;  // the next file of the walk
};

class RemoveReadOnly : public FilesScenario, public ::testing::WithParamInterface<ReadOnlyCase> {};

// With "n" the walk goes on to B.TXT; Esc sets op.aborted and ends it before that file. In both
// cases A.TXT is still inside, so removing TREE fails and RemoveOne gives back the read-only bit
// it had cleared before the walk.
TEST_P(RemoveReadOnly, TheAnswerDecides) {
  const ReadOnlyCase& c = GetParam();
  makeFile("c/SRC/TREE/A.TXT", "ro");
  makeFile("c/SRC/TREE/B.TXT", "plain");
  chmod(host("c/SRC/TREE/A.TXT").c_str(), 0444);
  // Set after the files are made: without write permission the directory takes no new entries from
  // an ordinary user.
  chmod(host("c/SRC/TREE").c_str(), 0555);  // a read-only directory keeps its bit when it stays
  open();
  typeMark("TREE");
  typeKey('d');
  typeKeys("y");  // the directory's own question
  typeKeys(c.answer);
  again();
  EXPECT_EQ(exists("c/SRC/TREE/A.TXT"), !c.fileGone);
  EXPECT_EQ(exists("c/SRC/TREE/B.TXT"), !c.plainGone);
  if (!c.fileGone) {
    struct stat st {};
    stat(host("c/SRC/TREE").c_str(), &st);
    EXPECT_FALSE(st.st_mode & S_IWUSR) << "the directory lost its read-only bit";
    EXPECT_TRUE(screenHas("can't delete C:\\SRC\\TREE"));
  }
  EXPECT_TRUE(screenHas("finished...."));
}

INSTANTIATE_TEST_SUITE_P(Answers, RemoveReadOnly,
                         ::testing::Values(ReadOnlyCase{"y", true, true}, ReadOnlyCase{"n", false, true},
                                           ReadOnlyCase{"\x1b", false, false}),
                         [](const auto& info) {
                           return info.param.answer == "\x1b" ? std::string("Esc")
                                                              : ParamName(info.param.answer);
                         });

// A directory that stays says why, in the host's words, and is counted.
TEST_F(Remove, ADirectoryLeftWithAFileInItSaysSoAndIsCounted) {
  makeFile("c/SRC/TREE/RO.TXT", "ro");
  makeFile("c/SRC/TREE/B.TXT", "b");
  chmod(host("c/SRC/TREE/RO.TXT").c_str(), 0444);
  open();
  typeMark("TREE");
  typeKey('d');
  // This answers for RO.TXT; TREE itself is writable and asks nothing. A refused file is passed
  // over without NotDone, so the count below is 1, for TREE, and not 2.
  typeKeys("n");
  again();
  EXPECT_EQ(read("c/SRC/TREE/RO.TXT"), "ro");
  EXPECT_FALSE(exists("c/SRC/TREE/B.TXT"));
  EXPECT_TRUE(screenHas("can't delete C:\\SRC\\TREE: Directory not empty")) << screenText();
  EXPECT_TRUE(screenHas("finished.... 1 entry was not removed.")) << screenText();
}

TEST_F(Remove, TheOwnEntryEmptiesTheDirectoryAfterOneQuestion) {
  writeKdDef(FilesKdDef("827 +\r\n"));
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/SUB/B.TXT");
  open();
  typeMoveTo("*.*");
  typeKey('d');
  typeKeys("n");
  again();
  EXPECT_TRUE(exists("c/SRC/A.TXT"));
  typeMoveTo("*.*");
  typeKey('d');
  typeKeys("y");
  again();
  // The pattern C:\SRC\*.* names what is in the directory, so SRC itself stays; SUB went under the
  // same single answer.
  EXPECT_TRUE(exists("c/SRC"));
  EXPECT_TRUE(std::filesystem::is_empty(host("c/SRC")));
}

TEST_F(Remove, ADirectoryTheOtherWindowShowsStaysAndSoDoesTheCursorFile) {
  makeFile("c/SRC/TREE/SUB/A.TXT");
  makeFile("c/SRC/Z.TXT");
  open("C:\\SRC", "C:\\SRC\\TREE\\SUB");
  typeMark("TREE");
  // A mark, even one whose entry is refused, keeps the command from turning to the entry under the
  // cursor.
  typeMoveTo("Z.TXT");
  typeKey('d');
  again();
  EXPECT_TRUE(exists("c/SRC/TREE/SUB/A.TXT"));
  EXPECT_TRUE(exists("c/SRC/Z.TXT"));
  EXPECT_TRUE(screenHas("C:\\SRC\\TREE isn't able to remove."));
}

TEST_F(Remove, TheParentEntryIsNeverRemoved) {
  makeFile("c/SRC/A.TXT");
  // All of c is compared, as ".." would mean the directory above SRC.
  auto before = snapshot("c");
  open();
  typeMoveTo("..");
  typeKey('d');
  again();
  EXPECT_EQ(snapshot("c"), before);
  EXPECT_TRUE(screenHas("finished...."));
}

TEST_F(Remove, BothWindowsOnOneDirectoryAreBothReRead) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/B.TXT");
  makeFile("c/SRC/C.TXT");
  open("C:\\SRC", "C:\\SRC");
  typeMoveTo("B.TXT");
  typeKey('d');
  again();
  // Equal paths in both windows make RemoveFiles load the other one again too; index 0 means the
  // name is no longer listed.
  EXPECT_EQ(indexOf(kWindow2, "B.TXT"), 0);
  EXPECT_EQ(underCursor(kWindow1), "C.TXT");
}

}  // namespace
}  // namespace kd::files_test
