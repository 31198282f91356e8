#include <filesystem>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class DrivesTest : public DosTest {};

// The text has neither drive letter nor leading backslash, so the root comes back as an empty
// string.
std::string cwd(Dos& dos, std::uint8_t drive = 0) {
  DosText out;
  EXPECT_EQ(dos.currentDirectory(drive, out), DosError::Ok);
  return out;
}

TEST_F(DrivesTest, StartsInTheStartDirectoryOnItsDrive) {
  tree.dir("work");
  tree.dir("work/sub");
  DosOptions o;
  o.drives['C'] = tree.root();
  o.drives['D'] = tree.path("work");
  // This directory lies under both roots: C: would name it WORK\SUB, D: names it SUB.
  o.hostCwd = tree.path("work/sub");
  dos = std::make_unique<Dos>(memory, o);
  EXPECT_EQ(dos->currentDrive(), 3);  // the longest root wins: D:
  EXPECT_EQ(cwd(*dos), "SUB");
  EXPECT_EQ(cwd(*dos, 3), "");  // C: keeps its own current directory
}

TEST_F(DrivesTest, ChangeDirAcceptsTheDosForms) {
  tree.dir("alpha");
  tree.dir("alpha/beta");
  boot();
  struct Case {
    const char* path;
    const char* expected;
  };
  // The cases run in this order on one machine, each starting where the last one ended: ".." goes
  // from ALPHA\BETA to ALPHA, and "..\..\alpha" climbs from ALPHA\BETA to the root and down again.
  for (auto [path, expected] : std::initializer_list<Case>{{"C:\\ALPHA\\BETA", "ALPHA\\BETA"},
                                                           {"..", "ALPHA"},
                                                           {".", "ALPHA"},
                                                           {"beta", "ALPHA\\BETA"},
                                                           {"\\", ""},
                                                           {"alpha/beta", "ALPHA\\BETA"},
                                                           {"..\\..\\alpha", "ALPHA"},
                                                           {"C:\\", ""}}) {
    // A failed change ends the test here, as the relative cases after it would start from the
    // wrong place.
    ASSERT_EQ(dos->changeDir(path), DosError::Ok) << path;
    EXPECT_EQ(cwd(*dos), expected) << path;
  }
}

TEST_F(DrivesTest, TheHostDirectoryFollowsTheCurrentDrive) {
  tree.dir("one");
  boot();
  ASSERT_EQ(dos->changeDir("ONE"), DosError::Ok);
  char buffer[4096];
  // getcwd asks the process itself, so changeDir must move the real working directory and not just
  // its own record.
  ASSERT_TRUE(getcwd(buffer, sizeof buffer));
  char real[4096];
  // getcwd returns a path free of symbolic links, so the expected path goes through realpath
  // before the two are compared.
  ASSERT_TRUE(realpath(tree.path("one").c_str(), real));
  EXPECT_EQ(std::string(buffer), real);
}

TEST_F(DrivesTest, ErrorsOfDrivesAndPaths) {
  tree.file("plain.txt");
  extraDrives['E'] = tree.path("missing");
  boot();
  EXPECT_EQ(dos->setDrive(5), DosError::InvalidDrive);
  EXPECT_EQ(dos->setDrive(4), DosError::DriveNotReady);
  EXPECT_EQ(dos->changeDir("NOWHERE"), DosError::PathNotFound);
  EXPECT_EQ(dos->changeDir("PLAIN.TXT"), DosError::PathNotFound);
  EXPECT_EQ(dos->changeDir("C:\\.."), DosError::PathNotFound);
  FindState s;
  FindRecord r;
  EXPECT_EQ(dos->findFirst("E:*.*", 0x3F, s, r), DosError::DriveNotReady);
  EXPECT_EQ(dos->findFirst("F:*.*", 0x3F, s, r), DosError::InvalidDrive);
  EXPECT_EQ(dos->findFirst("C:\\NOWHERE\\*.*", 0x3F, s, r), DosError::PathNotFound);
}

TEST_F(DrivesTest, HostPathsBecomeDosPathsOnTheLongestRoot) {
  tree.dir("data");
  tree.dir("data/Long Name");
  tree.file("data/Long Name/x.txt");
  extraDrives['D'] = tree.path("data");
  boot();
  DosText out;
  ASSERT_EQ(dos->hostToDos(tree.path("data/Long Name/x.txt"), out), DosError::Ok);
  // The short name made for "Long Name" is left open: only the drive and the last six characters
  // are compared.
  EXPECT_EQ(out.substr(0, 3), "D:\\");
  EXPECT_EQ(out.substr(out.size() - 6), "\\X.TXT");
  std::string host;
  // The way back must restore the long host name from its short form.
  ASSERT_EQ(dos->dosToHost(out, host), DosError::Ok);
  char real[4096];
  ASSERT_TRUE(realpath(tree.path("data/Long Name/x.txt").c_str(), real));
  EXPECT_EQ(host, real);
  ASSERT_EQ(dos->hostToDos(tree.path("data"), out), DosError::Ok);
  EXPECT_EQ(out, "D:\\");
}

// A directory whose DOS path passes 67 characters is never cut: it gets a
// drive letter of its own, from Z: down, and plain calls refuse the long form.
TEST_F(DrivesTest, TooDeepDirectoriesGetADriveOfTheirOwn) {
  std::string rel;
  for (int i = 0; i < 8; ++i) {
    rel += (rel.empty() ? "" : "/") + std::string("DIRECTRY");
    tree.dir(rel);
  }
  tree.file(rel + "/DEEP.TXT", "deep");
  boot();
  std::string dosPath = "C:";
  for (int i = 0; i < 7; ++i) dosPath += "\\DIRECTRY";  // 66 characters with the backslash
  ASSERT_EQ(dos->changeDir(dosPath), DosError::Ok);
  EXPECT_EQ(dos->currentDrive(), 2);
  EXPECT_TRUE(dos->takeNewDrives().empty());
  FindState s;
  FindRecord r;
  // The eighth level needs 2 + 8 * 9 + 1 = 75 characters. The search only refuses it; the
  // changeDir below is what moves to a new drive.
  EXPECT_EQ(dos->findFirst(dosPath + "\\DIRECTRY\\*.*", 0x37, s, r), DosError::PathTooLong);
  ASSERT_EQ(dos->changeDir("DIRECTRY"), DosError::Ok);
  EXPECT_EQ(dos->currentDrive(), 25);  // Z:
  EXPECT_EQ(cwd(*dos), "");
  EXPECT_EQ(dos->takeNewDrives(), std::vector<char>{'Z'});
  EXPECT_EQ(readAll("DEEP.TXT"), "deep");
  // Up from the new drive's root goes back where the host has the parent.
  ASSERT_EQ(dos->changeDir(".."), DosError::Ok);
  EXPECT_EQ(dos->currentDrive(), 2);
  DosText host;
  ASSERT_EQ(dos->hostToDos(tree.path(rel), host), DosError::Ok);
  // Z: stays mapped after it is left, and its longer root wins over C: for the same directory.
  EXPECT_EQ(host, "Z:\\");
}

// The limit itself: a directory whose path with its drive and final
// backslash is 67 characters long stays on its drive and is searched; one
// character more gets a drive of its own, and plain calls refuse it.
TEST_F(DrivesTest, SixtySevenCharactersFitSixtyEightDoNot) {
  std::string rel, dosPath = "C:";
  for (int i = 0; i < 6; ++i) {
    rel += (rel.empty() ? "" : "/") + std::string("DIRECTRY");
    dosPath += "\\DIRECTRY";
    tree.dir(rel);
  }
  tree.dir(rel + "/ABCDEFG.I");
  tree.dir(rel + "/ABCDEFGH.I");
  boot();
  const std::string fits = dosPath + "\\ABCDEFG.I", tooLong = dosPath + "\\ABCDEFGH.I";
  // "C:" and six levels of 9 make 56, "\ABCDEFG.I" makes 66 and the final backslash 67; the extra
  // H in the other name makes 68.
  ASSERT_EQ(fits.size() + 1, 67u);
  FindState s;
  FindRecord r;
  EXPECT_EQ(dos->findFirst(fits + "\\*.*", 0x37, s, r), DosError::Ok);
  EXPECT_EQ(dos->findFirst(tooLong + "\\*.*", 0x37, s, r), DosError::PathTooLong);
  ASSERT_EQ(dos->changeDir(fits), DosError::Ok);
  EXPECT_EQ(dos->currentDrive(), 2);
  EXPECT_EQ(cwd(*dos), fits.substr(3));
  EXPECT_TRUE(dos->takeNewDrives().empty());
  ASSERT_EQ(dos->changeDir(tooLong), DosError::Ok);
  EXPECT_EQ(dos->currentDrive(), 25);
  EXPECT_EQ(dos->takeNewDrives(), std::vector<char>{'Z'});
}

// The deep form of a path ("\\?\" before the drive) is the same path with
// no limit on its length: a walk reaches every level of a deep tree with
// it, searching, making and opening, where the plain form is refused.
TEST_F(DrivesTest, TheDeepFormReachesPastTheDosLimit) {
  std::string rel, dosPath = "C:";
  for (int i = 0; i < 12; ++i) {
    rel += (rel.empty() ? "" : "/") + std::string("DIRECTRY");
    dosPath += "\\DIRECTRY";
    tree.dir(rel);
  }
  tree.file(rel + "/DEEP.TXT", "deep");
  boot();
  const std::string deep = "\\\\?\\" + dosPath;
  FindState s;
  FindRecord r;
  EXPECT_EQ(dos->findFirst(dosPath + "\\*.TXT", 0x37, s, r), DosError::PathTooLong);
  ASSERT_EQ(dos->findFirst(deep + "\\*.TXT", 0x37, s, r), DosError::Ok);
  EXPECT_EQ(r.name.str(), "DEEP.TXT");
  EXPECT_EQ(readAll(deep + "\\DEEP.TXT"), "deep");
  std::uint16_t h = 0;
  ASSERT_EQ(dos->createNew(deep + "\\NEW.TXT", 0, h), DosError::Ok);
  dos->close(h);
  EXPECT_TRUE(std::filesystem::exists(tree.path(rel + "/NEW.TXT")));
  EXPECT_EQ(dos->makeDir(deep + "\\SUB"), DosError::Ok);
  EXPECT_TRUE(std::filesystem::is_directory(tree.path(rel + "/SUB")));
  DosText longForm;
  ASSERT_EQ(dos->longPathForm(deep + "\\DEEP.TXT", longForm), DosError::Ok);
  EXPECT_EQ(longForm, deep + "\\DEEP.TXT");
}

TEST_F(DrivesTest, TheEnvironmentComesFromTheOptions) {
  environment = {{"TMP", tree.root()}, {"KdDef", "x"}};
  boot();
  EXPECT_EQ(dos->getEnv("TMP"), tree.root());
  EXPECT_EQ(dos->getEnv("KDDEF"), "x");
  EXPECT_EQ(dos->getEnv("NOPE"), "");
}

// A trail byte of 5Ch (the second byte of 表) is no separator: the
// directory is one component, reached with and without a trailing one.
TEST_F(DrivesTest, ADoubleByteNameEndingInFiveCIsOneComponent) {
  // The host name is three UTF-8 bytes; in code page 932 the same character is 95h 5Ch, and 5Ch
  // alone is the backslash.
  tree.dir("\xe8\xa1\xa8");  // 表
  tree.file("\xe8\xa1\xa8/a.txt", "inside");
  boot(932);
  EXPECT_EQ(readAll("C:\\\x95\x5C\\A.TXT"), "inside");
  EXPECT_EQ(readAll("\\\x95\x5C\\A.TXT"), "inside");
  // This path ends in the trail byte. Taken as a separator it would be dropped, leaving a lone
  // lead byte.
  ASSERT_EQ(dos->changeDir("C:\\\x95\x5C"), DosError::Ok);
  EXPECT_EQ(readAll("A.TXT"), "inside");
  ASSERT_EQ(dos->changeDir("C:\\\x95\x5C\\"), DosError::Ok);
  EXPECT_EQ(readAll("A.TXT"), "inside");
}

}  // namespace
}  // namespace kd::testing_dos
