/*
 * Checks making a directory and renaming the entry under the cursor, by typing into the prompts
 * and looking at the host's files afterwards. Where nothing may change, a snapshot taken before
 * the keys is compared with one taken after again(). The renames edit the entry's text in place,
 * so a test that gives a new name deletes the old one first.
 */
#include <sys/stat.h>

#include "commands/files/make_dir.h"
#include "commands/files/rename_files.h"
#include "param_name.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class RenameMkdir : public FilesScenario {
 protected:
  // Erases a name of n characters, as the input line opens at its start: five Dels turn
  // C:\SRC\A.TXT into C:\SRC\.
  void typeDel(int n) { type(key(scan::Del, 0), n); }
};

struct MakeDirCase {
  std::string typed;
  std::string made;  // empty: nothing made
};

class MakeDirNames : public FilesScenario, public ::testing::WithParamInterface<MakeDirCase> {};

TEST_P(MakeDirNames, TheTypedNameIsMadeInTheWindowsDirectory) {
  const MakeDirCase& c = GetParam();
  makeDir("c/SRC/SUB");
  auto before = snapshot("c/SRC");
  open();
  typeKey('k');
  typeKeys(c.typed + "\r");
  again();
  if (c.made.empty()) {
    EXPECT_EQ(snapshot("c/SRC"), before);
    EXPECT_TRUE(screenHas("Can't make directory"));
  } else {
    EXPECT_TRUE(std::filesystem::is_directory(host("c/SRC/" + c.made))) << screenText();
  }
}

// SUB is there beforehand: it gives INNER its parent and makes plain SUB fail as a name already
// taken. NOPE is missing, and must not be made on the way either.
INSTANTIATE_TEST_SUITE_P(Names, MakeDirNames,
                         ::testing::Values(MakeDirCase{"NEW", "NEW"}, MakeDirCase{"a long dir", "a long dir"},
                                           MakeDirCase{"SUB\\INNER", "SUB/INNER"}, MakeDirCase{"", ""},
                                           MakeDirCase{"SUB", ""}, MakeDirCase{"NOPE\\INNER", ""}),
                         [](const auto& info) { return ParamName(info.param.typed); });

TEST_F(RenameMkdir, EscAtMakeDirMakesNothing) {
  auto before = snapshot("c/SRC");
  open();
  typeKey('k');
  typeKeys("NEW\x1b");
  again();
  EXPECT_EQ(snapshot("c/SRC"), before);
}

TEST_F(RenameMkdir, AFileTakesALongNameByItsPath) {
  makeFile("c/SRC/A.TXT", "a");
  open();
  typeMoveTo("A.TXT");
  typeKey('r');
  typeDel(5);
  typeKeys("a new long name.txt\r");
  again();
  EXPECT_EQ(read("c/SRC/a new long name.txt"), "a");
  EXPECT_FALSE(exists("c/SRC/A.TXT"));
  // The alias is left open: it is enough that the cursor is on a listed entry (0 means not found)
  // other than the parent.
  EXPECT_NE(indexOf(kWindow1, underCursor(kWindow1)), 0);
  EXPECT_NE(underCursor(kWindow1), "..");
}

TEST_F(RenameMkdir, APathInAnotherDirectoryMovesTheEntryThere) {
  makeFile("c/SRC/A.TXT", "a");
  open();
  typeMoveTo("A.TXT");
  typeKey('r');
  typeDel(5);
  typeBackspace(4);
  typeKeys("DST\\B.TXT\r");
  again();
  EXPECT_EQ(read("c/DST/B.TXT"), "a");
}

TEST_F(RenameMkdir, TheBlockRenameKeepsTheCharactersUnderQuestionMarks) {
  makeFile("c/SRC/FOO.TXT", "foo");
  open();
  typeMoveTo("FOO.TXT");
  typeKey('r');
  typeDel(7);
  // Eight question marks cover FOO and its five padding blanks, which are trimmed again; bak is
  // put in upper case before it is used.
  typeKeys("????????.bak\r");
  again();
  EXPECT_EQ(read("c/SRC/FOO.BAK"), "foo");
  EXPECT_EQ(underCursor(kWindow1), "FOO.BAK");
}

// The cursor follows the file to its new name, wherever it sorts.
TEST_F(RenameMkdir, AfterARenameWithQuestionMarksTheCursorIsOnTheNewName) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/M.TXT");
  makeFile("c/SRC/ZOO.TXT", "zoo");
  open();
  typeMoveTo("ZOO.TXT");
  typeKey('r');
  typeDel(7);
  // ZOO, padded to eight, keeps its second and third characters behind the A, which gives AOO, and
  // that sorts before M.TXT.
  typeKeys("A???????.BAK\r");
  again();
  EXPECT_EQ(read("c/SRC/AOO.BAK"), "zoo");
  EXPECT_EQ(underCursor(kWindow1), "AOO.BAK");
}

// A name the code page cannot hold opens on its alias; Enter on the text
// as it stands changes nothing, and the host name stays what it was.
class RenameUnchanged : public FilesScenario, public ::testing::WithParamInterface<std::string> {};

TEST_P(RenameUnchanged, KeepsTheHostName) {
  const std::string name = GetParam();
  makeFile("c/SRC/" + name, "kept");
  auto before = snapshot("c/SRC");
  open();
  // The parent entry and the file: the single Down below relies on this, as the listed name can be
  // an alias.
  ASSERT_EQ(listing(kWindow1).count, 2);
  type(key(scan::Down));
  typeKey('r');
  typeEnter();
  again();
  EXPECT_EQ(snapshot("c/SRC"), before);
  EXPECT_FALSE(screenHas("Can not rename.")) << screenText();
}

// The euro name is split into two literals because the hex escape would otherwise take the
// following 5 as a further digit.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameUnchanged,
    ::testing::Values("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.txt",  // Привет.txt
                      "price \xe2\x82\xac"
                      "5.txt",                                     // price €5.txt
                      "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt",  // 日本語.txt
                      "caf\xff.txt", "a long name.txt", "README"),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(RenameMkdir, AnExistingNameIsNeverReplaced) {
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/B.TXT", "b");
  open();
  typeMoveTo("A.TXT");
  typeKey('r');
  typeDel(5);
  typeKeys("B.TXT\r");
  again();
  EXPECT_EQ(read("c/SRC/A.TXT"), "a");
  EXPECT_EQ(read("c/SRC/B.TXT"), "b");
  EXPECT_TRUE(screenHas("Can not rename."));
}

TEST_F(RenameMkdir, TheParentEntryIsNeverRenamed) {
  auto before = snapshot("c");
  open();
  // No text is typed: the command gives up on ".." before it opens the input line.
  typeMoveTo("..");
  typeKey('r');
  again();
  EXPECT_EQ(snapshot("c"), before);
  EXPECT_TRUE(screenHas("Can not rename."));
}

TEST_F(RenameMkdir, ADirectoryIsRenamedByItsPath) {
  makeFile("c/SRC/OLD/X.TXT", "x");
  open();
  typeMoveTo("OLD");
  // A directory is renamed by its path whatever f.startup.longNames says.
  typeKey('r');
  typeDel(3);
  typeKeys("NEWER\r");
  again();
  EXPECT_EQ(read("c/SRC/NEWER/X.TXT"), "x");
  EXPECT_EQ(underCursor(kWindow1), "NEWER");
}

}  // namespace
}  // namespace kd::files_test
