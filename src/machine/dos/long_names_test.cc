/*
 * Runs the long-name calls and the block rename against a real host tree. A test lays out files
 * through tree, calls boot(), acts through dos with DOS paths, and then checks either the DOS
 * answer or the host names on the disk. Files may also be added after boot(), and later calls are
 * expected to see them. Short names are asked for rather than written out when they depend on how
 * aliases are formed.
 */
#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class LongNamesTest : public DosTest {};

TEST_F(LongNamesTest, TheInterfaceAnswersAsDosSeven) {
  boot();
  std::uint8_t major = 0, minor = 0;
  dos->trueVersion(major, minor);
  EXPECT_GE(major, 7);
  VolumeInfo info;
  ASSERT_EQ(dos->volumeInfo("C:\\", info), DosError::Ok);
  EXPECT_TRUE(info.flags & 0x4000);
  EXPECT_EQ(info.maxNameLength, 255);
  EXPECT_EQ(dos->volumeInfo("Q:\\", info), DosError::InvalidDrive);
}

TEST_F(LongNamesTest, LongPathFormWritesHostNames) {
  tree.dir("Program Files");
  tree.dir("Program Files/Sub Dir");
  tree.file("Program Files/Sub Dir/Read Me.txt");
  tree.file("bad\x01name");
  boot();
  // Looks an entry up by its long name and gives its short one. The patterns are in lower case
  // while the host names are mixed, so this relies on matching without regard to case.
  auto shortOf = [&](const std::string& pattern) { return record(pattern, 0x37).name.str(); };
  std::string dir = shortOf("program files");
  std::string sub = shortOf("C:\\" + dir + "\\sub dir");
  std::string file = shortOf("C:\\" + dir + "\\" + sub + "\\read me.txt");
  DosText out;
  ASSERT_EQ(dos->longPathForm("C:\\" + dir + "\\" + sub + "\\" + file, out), DosError::Ok);
  EXPECT_EQ(out, "C:\\Program Files\\Sub Dir\\Read Me.txt");
  ASSERT_EQ(dos->changeDir(dir), DosError::Ok);
  // "." resolves to a directory without an entry of its own, so the form comes from the location
  // alone.
  ASSERT_EQ(dos->longPathForm(".", out), DosError::Ok);
  EXPECT_EQ(out, "C:\\Program Files");
  ASSERT_EQ(dos->longPathForm("..\\", out), DosError::Ok);
  EXPECT_EQ(out, "C:\\");
  // A host name DOS could not carry keeps its alias in the long form.
  std::string bad = shortOf("C:\\BAD*");
  ASSERT_EQ(dos->longPathForm("C:\\" + bad, out), DosError::Ok);
  EXPECT_EQ(out, "C:\\" + bad);
  EXPECT_EQ(dos->longPathForm("C:\\NOPE", out), DosError::FileNotFound);
}

TEST_F(LongNamesTest, LongMakeDirAndRenameCreateRealHostNames) {
  tree.file("!zorva!.bin", "data");
  tree.file("taken.txt");
  boot();
  ASSERT_EQ(dos->longMakeDir("C:\\New Folder"), DosError::Ok);
  EXPECT_TRUE(tree.exists("New Folder"));
  // Another case of a name that exists is the same entry to DOS, though the host would allow both.
  EXPECT_EQ(dos->longMakeDir("C:\\new folder"), DosError::AccessDenied);
  EXPECT_EQ(dos->longMakeDir("C:\\bad|name"), DosError::PathNotFound);
  ASSERT_EQ(dos->longRename("C:\\!ZORVA!.BIN", "C:\\New Folder\\My Document.txt"), DosError::Ok);
  EXPECT_TRUE(tree.exists("New Folder/My Document.txt"));
  // longRename never replaces: the existing target is refused, and the source stays for later.
  EXPECT_EQ(dos->longRename("C:\\New Folder\\my document.txt", "C:\\taken.txt"), DosError::AccessDenied);
  // Only the case changes: the same entry, a new spelling.
  ASSERT_EQ(dos->longRename("C:\\taken.txt", "C:\\Taken.TXT"), DosError::Ok);
  EXPECT_TRUE(tree.exists("Taken.TXT"));
  EXPECT_FALSE(tree.exists("taken.txt"));
}

TEST_F(LongNamesTest, LongReplacePutsAWorkFileInPlace) {
  tree.file("work.bin", "new");
  tree.file("Target File.txt", "old");
  tree.dir("adir");
  boot();
  // The target is named in another case, yet keeps its host spelling "Target File.txt".
  ASSERT_EQ(dos->longReplace("C:\\WORK.BIN", "C:\\target file.txt"), DosError::Ok);
  EXPECT_FALSE(tree.exists("work.bin"));
  EXPECT_EQ(readAll("C:\\Target File.txt"), "new");
  tree.file("w2.bin");
  // A directory is not a regular file, so it cannot be replaced.
  EXPECT_EQ(dos->longReplace("C:\\W2.BIN", "C:\\ADIR"), DosError::AccessDenied);
  EXPECT_EQ(dos->longReplace("C:\\W2.BIN", "C:\\w2.bin"), DosError::AccessDenied);  // never onto itself
  EXPECT_TRUE(tree.exists("w2.bin"));
}

TEST_F(LongNamesTest, LongCallsGoPastThePlainLimit) {
  boot();
  std::string path = "C:";
  // Each level adds 22 characters, so the last path has 2 + 9 * 22 = 200, still below the 260 that
  // volumeInfo reports. Each directory is made inside the one before.
  for (int i = 0; i < 9; ++i) {
    path += "\\a long directory name";
    ASSERT_EQ(dos->longMakeDir(path), DosError::Ok) << path;
  }
  DosText out;
  ASSERT_EQ(dos->longPathForm(path, out), DosError::Ok);
  EXPECT_EQ(out, path);
}

class BlockRenameTest : public DosTest {};

TEST_F(BlockRenameTest, QuestionMarksKeepTheOldCharacters) {
  tree.file("FOO.TXT", "foo");
  tree.file("BAR.TXT", "bar");
  tree.file("KEEP.DOC");
  tree.dir("sub");
  tree.file("sub/INNER.TXT");
  boot();
  // Question marks beyond the end of the old name add nothing: eight of them over FOO still give
  // FOO.
  ASSERT_EQ(dos->renameBlock("FOO.TXT", "????????.BAK"), DosError::Ok);
  EXPECT_TRUE(tree.exists("FOO.BAK"));
  ASSERT_EQ(dos->renameBlock("*.TXT", "*.OLD"), DosError::Ok);
  EXPECT_TRUE(tree.exists("BAR.OLD"));
  // The X replaces the K, the ? keeps the E, and EP is written as it stands: KEEP becomes XEEP.
  ASSERT_EQ(dos->renameBlock("KEEP.DOC", "X?EP.DOC"), DosError::Ok);
  EXPECT_TRUE(tree.exists("XEEP.DOC"));
  EXPECT_TRUE(tree.exists("sub/INNER.TXT"));  // only the current directory
  EXPECT_EQ(dos->renameBlock("NONE.TXT", "X.TXT"), DosError::FileNotFound);
  // A target that exists is refused, and the read below shows that its data was left alone.
  EXPECT_EQ(dos->renameBlock("FOO.BAK", "BAR.OLD"), DosError::AccessDenied);
  EXPECT_EQ(readAll("BAR.OLD"), "bar");
}

TEST_F(BlockRenameTest, OnlyPlainFiles) {
  tree.file("hidden.txt");
  tree.dir("DIR.TXT");
  boot();
  ASSERT_EQ(dos->setAttributes("HIDDEN.TXT", attr::Hidden | attr::Archive), DosError::Ok);
  // Hidden files and directories count as no match, so the error is FileNotFound and not
  // AccessDenied.
  EXPECT_EQ(dos->renameBlock("HIDDEN.TXT", "SEEN.TXT"), DosError::FileNotFound);
  EXPECT_EQ(dos->renameBlock("DIR.TXT", "DIR.BAK"), DosError::FileNotFound);
  ASSERT_EQ(dos->changeDir("DIR.TXT"), DosError::Ok);
  tree.file("DIR.TXT/in.c");
  ASSERT_EQ(dos->renameBlock("C:IN.C", "OUT.C"), DosError::Ok);  // the drive's current directory
  EXPECT_TRUE(tree.exists("DIR.TXT/OUT.C"));
}

TEST_F(LongNamesTest, TheHostPathFormShowsEveryNameAsTheCodePageAllows) {
  tree.dir("a long directory");
  tree.file("a long directory/\xE6\x97\xA5\xE6\x9C\xAC.txt");  // not in code page 437
  // The literal is split because a \x escape takes every hex digit that follows: b, a and d would
  // be read as part of \xFE.
  tree.file("a long directory/\xFF\xFE"
            "bad.txt");  // not UTF-8 at all
  tree.file("a long directory/caf\xC3\xA9 menu.txt");
  boot();
  // The root holds just this one directory, so the first name found is its short name.
  std::string dir = "C:\\" + names("C:\\*.*", 0x10)[0] + "\\";
  std::vector<std::string> got;
  for (const std::string& name : names(dir + "*.*", 0x27)) {
    DosText out;
    ASSERT_EQ(dos->hostPathForm(dir + name, out), DosError::Ok) << name;
    got.push_back(out);
  }
  // The host gives names in no fixed order, so they are sorted before comparing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"C:\\a long directory\\??.txt", "C:\\a long directory\\??bad.txt",
                                           "C:\\a long directory\\caf\x82 menu.txt"}));
}

}  // namespace
}  // namespace kd::testing_dos
