#include "commands/files/copy_files.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

#include "param_name.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

using Copy = FilesScenario;

TEST_F(Copy, TheCursorFileGoesAcrossWithItsTimeAndReadOnlyState) {
  makeFile("c/SRC/A.TXT", "alpha", {2019, 5, 6, 7, 8, 10});
  chmod(host("c/SRC/A.TXT").c_str(), 0444);
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "alpha");
  struct stat a {
  }, b{};
  stat(host("c/SRC/A.TXT").c_str(), &a);
  stat(host("c/DST/A.TXT").c_str(), &b);
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
  // Mode 0444 has no owner write bit, which is how the read-only attribute appears on the host, so
  // the copy must lack it too.
  EXPECT_FALSE(b.st_mode & S_IWUSR);
  EXPECT_TRUE(screenHas("copy C:\\SRC\\A.TXT ---> C:\\DST\\A.TXT ...."));
  EXPECT_TRUE(screenHas("finished...."));
  // ReloadAfterCopy loads both windows with the cursor name of the current one, so the other
  // window's cursor lands on the new copy.
  EXPECT_EQ(underCursor(kWindow2), "A.TXT");
  // The work file is looked for in both spellings, because a host file system may tell upper from
  // lower case.
  EXPECT_FALSE(exists("c/DST/!zorva!.bin"));
  EXPECT_FALSE(exists("c/DST/!ZORVA!.BIN"));
}

TEST_F(Copy, TheCopyLineShowsBothPathsInTheirDisplayForm) {
  writeKdDef(FilesKdDef("820 +\r\n"));  // slashes for backslashes
  makeFile("c/SRC/A.TXT", "alpha");
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_TRUE(screenHas("copy C:/SRC/A.TXT ---> C:/DST/A.TXT ....")) << screenText();
}

TEST_F(Copy, HiddenSystemAndArchiveBitsAreKept) {
  makeFile("c/SRC/A.TXT", "alpha");
  // The explicit length 4 keeps the closing NUL as part of the value; built from the plain literal
  // the string would end after "0x6".
  std::string blob = std::string("0x6\0", 4);  // hidden and system, no archive (old Samba text form)
  if (setxattr(host("c/SRC/A.TXT").c_str(), "user.DOSATTRIB", blob.data(), blob.size(), 0) != 0)
    GTEST_SKIP() << "this file system keeps no extended attributes";
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  // The mask 0x27 keeps read-only (1), hidden (2), system (4) and archive (0x20). Expecting 0x06
  // thus also demands that the copy has not gained the archive bit, which a newly written file
  // could easily get.
  EXPECT_EQ(entry(kWindow2, indexOf(kWindow2, "A.TXT")).attr & 0x27, 0x06);
}

// The directories of a copied tree show the attributes their sources
// show: none stored where the source shows none, a hidden and system one
// stays so, and a dot name that its stored bits show unhidden stays shown.
TEST_F(Copy, TheDirectoriesOfATreeShowTheAttributesOfTheirSources) {
  if (!xattrsWork()) GTEST_SKIP() << "this file system keeps no extended attributes";
  makeFile("c/SRC/TOP/PLAIN/A.TXT", "a");
  makeFile("c/SRC/TOP/HIDSYS/B.TXT", "b");
  makeFile("c/SRC/TOP/.shown/C.TXT", "c");
  std::string hidSys = std::string("0x16\0", 5), shown = std::string("0x10\0", 5);
  ASSERT_EQ(setxattr(host("c/SRC/TOP/HIDSYS").c_str(), "user.DOSATTRIB", hidSys.data(), hidSys.size(), 0), 0);
  ASSERT_EQ(setxattr(host("c/SRC/TOP/.shown").c_str(), "user.DOSATTRIB", shown.data(), shown.size(), 0), 0);
  open();
  typeMark("TOP");
  typeKey('c');
  again();
  ASSERT_EQ(read("c/DST/TOP/.shown/C.TXT"), "c");
  char blob[64] = {};
  EXPECT_LT(getxattr(host("c/DST/TOP/PLAIN").c_str(), "user.DOSATTRIB", blob, sizeof blob - 1), 0);
  ssize_t n = getxattr(host("c/DST/TOP/HIDSYS").c_str(), "user.DOSATTRIB", blob, sizeof blob - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::strtol(blob, nullptr, 16) & 0x06, 0x06) << std::string(blob, std::size_t(n));
  n = getxattr(host("c/DST/TOP/.shown").c_str(), "user.DOSATTRIB", blob, sizeof blob - 1);
  ASSERT_GT(n, 0) << "the copy of a dot name shows hidden";
  EXPECT_EQ(std::strtol(blob, nullptr, 16) & 0x02, 0) << std::string(blob, std::size_t(n));
}

TEST_F(Copy, MarkedTreesAreMadeAndMergeIntoExistingDirectories) {
  makeFile("c/SRC/NEW/ONE.TXT", "1");
  makeFile("c/SRC/NEW/DEEP/TWO.TXT", "2");
  makeFile("c/SRC/OLD/THREE.TXT", "3");
  makeFile("c/DST/OLD/KEPT.TXT", "kept");
  makeFile("c/SRC/LOOSE.TXT", "loose");
  open();
  typeMark("NEW");
  typeMark("OLD");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/DST/NEW/ONE.TXT"), "1");
  EXPECT_EQ(read("c/DST/NEW/DEEP/TWO.TXT"), "2");
  EXPECT_EQ(read("c/DST/OLD/THREE.TXT"), "3");
  // An existing directory is used as it is, so a file found in the destination alone survives the
  // merge.
  EXPECT_EQ(read("c/DST/OLD/KEPT.TXT"), "kept");
  EXPECT_FALSE(exists("c/DST/LOOSE.TXT"));  // neither marked nor under the cursor
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_TRUE(markedInListing(kWindow2).empty());
}

TEST_F(Copy, TheOwnEntryCopiesTheFilesOfTheDirectoryButNotItsTree) {
  writeKdDef(FilesKdDef("827 +\r\n"));  // the directory's own entry is listed
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/B.TXT", "b");
  makeFile("c/SRC/SUB/C.TXT", "c");
  open();
  // For this entry CopyCursorEntry passes the pattern with the bare destination directory; for
  // other names it appends the name to the destination.
  typeMoveTo("*.*");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "a");
  EXPECT_EQ(read("c/DST/B.TXT"), "b");
  EXPECT_FALSE(exists("c/DST/SUB"));
}

// A marked file goes when the copy mask asks for its hidden and system
// bits; read-only and archive files go whatever the mask says.
TEST_F(Copy, TheCopyMaskChoosesTheMarkedFilesThatGo) {
  // The mask must contain the bit the file carries: 0x21 lacks 2, so the hidden file stays, and
  // 0x23 has 2 but lacks 4, so the system file stays. The last row shows that mask 0 still lets a
  // read-only archive file go.
  struct Case {
    int mask;
    const char* dosattrib;  // hidden 2, system 4
    bool readOnly, copied;
  } cases[] = {
      {0x27, "0x2", false, true}, {0x21, "0x2", false, false}, {0x23, "0x4", false, false},
      {0x25, "0x4", false, true}, {0x00, "0x20", true, true},
  };
  for (const Case& c : cases) {
    writeKdDef(FilesKdDef("712 " + std::to_string(c.mask) + "\r\n807 -\r\n"));
    // The destination is emptied for each case; otherwise a copy left by the case before would
    // pass for one made now.
    std::filesystem::remove_all(host("c/DST"));
    makeDir("c/DST");
    makeFile("c/SRC/A.TXT", "a");
    chmod(host("c/SRC/A.TXT").c_str(), c.readOnly ? 0444 : 0644);
    if (setxattr(host("c/SRC/A.TXT").c_str(), "user.DOSATTRIB", c.dosattrib, std::strlen(c.dosattrib), 0) !=
        0)
      GTEST_SKIP() << "this file system keeps no extended attributes";
    open();
    typeMark("A.TXT");
    typeKey('c');
    again();
    EXPECT_EQ(exists("c/DST/A.TXT"), c.copied) << c.mask << " " << c.dosattrib;
    // Gives the write bit back, so that a following case could write the source again.
    chmod(host("c/SRC/A.TXT").c_str(), 0644);
  }
}

// One row of the policy table. keys are queued right after the command key and answer its
// question; they are empty where the option asks nothing.
struct PolicyCase {
  int option;
  scenario::Stamp source;
  std::string keys;
  std::string expected;  // the destination's content afterwards
  std::string line;      // a line the message area shows
};

class CopyPolicy : public FilesScenario, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(CopyPolicy, AnExistingDestinationFollowsTheCopyOption) {
  const PolicyCase& c = GetParam();
  option(c.option);
  makeFile("c/SRC/A.TXT", "new", c.source);
  // The destination's fixed date is the yardstick: a source of 2021 is newer and one of 2019 is
  // older.
  makeFile("c/DST/A.TXT", "old", {2020, 1, 1});
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  typeKeys(c.keys);
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), c.expected);
  EXPECT_EQ(read("c/SRC/A.TXT"), "new");
  EXPECT_TRUE(screenHas(c.line)) << screenText();
  EXPECT_TRUE(screenHas("finished...."));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CopyPolicy,
    ::testing::Values(PolicyCase{0, {2019, 1, 1}, "", "new", "copy C:\\SRC\\A.TXT ---> C:\\DST\\A.TXT"},
                      PolicyCase{1, {2021, 1, 1}, "", "new", "copy C:\\SRC\\A.TXT"},
                      PolicyCase{1, {2019, 1, 1}, "", "old", "skip C:\\SRC\\A.TXT"},
                      PolicyCase{1, {2020, 1, 1}, "", "old", "skip C:\\SRC\\A.TXT"},  // equal: not newer
                      PolicyCase{2, {2019, 1, 1}, "y", "new", "copy C:\\SRC\\A.TXT"},
                      PolicyCase{2, {2019, 1, 1}, "n", "old", "skip C:\\SRC\\A.TXT"},
                      PolicyCase{2, {2019, 1, 1}, "\x1b", "old", "finished...."},
                      PolicyCase{3, {2021, 1, 1}, "", "old", "skip C:\\SRC\\A.TXT"},
                      PolicyCase{4, {2019, 1, 1}, "\x1b", "old", "finished...."}),
    [](const auto& info) {
      const PolicyCase& c = info.param;
      std::string answer = c.keys.empty() ? "" : c.keys == "\x1b" ? "Esc" : ParamName(c.keys);
      return "Option" + std::to_string(c.option) + "Source" + std::to_string(c.source.year) + answer;
    });

TEST_F(Copy, OptionFourCopiesUnderTheNewName) {
  option(4);
  makeFile("c/SRC/A.TXT", "new");
  makeFile("c/DST/A.TXT", "old");
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  // Five backspaces take "A.TXT" off the end of the offered path and leave its directory, so the
  // typed name lands in the same place.
  typeBackspace(5);
  typeText("B.TXT");
  typeEnter();
  again();
  EXPECT_EQ(read("c/DST/A.TXT"), "old");
  EXPECT_EQ(read("c/DST/B.TXT"), "new") << screenText();
}

TEST_F(Copy, OptionFourAsksAgainWhileTheNewNameIsTheSource) {
  option(4);
  makeFile("c/SRC/A.TXT", "data");
  // With both windows on one directory the offered destination equals the source, so the first
  // Enter must bring the question back rather than start a copy.
  open("C:\\SRC", "C:\\SRC");
  typeMoveTo("A.TXT");
  typeKey('c');
  typeEnter();  // the name offered is the source itself
  typeBackspace(5);
  typeText("C.TXT");
  typeEnter();
  again();
  EXPECT_EQ(read("c/SRC/A.TXT"), "data");
  EXPECT_EQ(read("c/SRC/C.TXT"), "data");
}

TEST_F(Copy, TheSourceUnderAnotherNameIsNeverTruncated) {
  makeFile("c/SRC/A.TXT", "precious");
  makeDir("c/LINKED");
  // The name has to be free again, because creating a symbolic link fails where something already
  // exists.
  std::filesystem::remove(host("c/LINKED"));
  std::filesystem::create_directory_symlink(host("c/SRC"), host("c/LINKED"));
  // Option 0 overwrites without asking, and the two paths differ as text. What keeps the source
  // whole is the recognition that both lead to the same file.
  option(0);
  open("C:\\SRC", "C:\\LINKED");
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/SRC/A.TXT"), "precious");
  EXPECT_TRUE(screenHas("Can not copy.")) << screenText();
}

TEST_F(Copy, ALinkOntoItselfUnderAnotherNameIsRefused) {
  makeDir("c/ELSEWHERE");
  std::filesystem::create_directory_symlink(host("c/ELSEWHERE"), host("c/SRC/FAR"));
  makeDir("c/LINKED");
  std::filesystem::remove(host("c/LINKED"));
  std::filesystem::create_directory_symlink(host("c/SRC"), host("c/LINKED"));
  option(0);
  open("C:\\SRC", "C:\\LINKED");
  typeMoveTo("FAR");
  typeKey('c');
  again();
  EXPECT_EQ(std::filesystem::read_symlink(host("c/SRC/FAR")), host("c/ELSEWHERE"));
  EXPECT_TRUE(screenHas("Can not copy.")) << screenText();
}

TEST_F(Copy, BothWindowsOnOneDirectoryCopyNothing) {
  option(0);
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/SUB/B.TXT", "b");
  // Comparing the whole tree before and after catches added, lost and changed files alike, a
  // leftover work file included.
  auto before = snapshot("c");
  open("C:\\SRC", "C:\\SRC");
  typeMark("A.TXT");
  typeMark("SUB");
  typeKey('c');
  again();
  EXPECT_EQ(snapshot("c"), before);
  EXPECT_TRUE(screenHas("Can not copy."));
}

TEST_F(Copy, ADirectoryIntoItselfIsRefusedBeforeAnythingIsMade) {
  makeFile("c/SRC/TREE/SUB/A.TXT", "a");
  auto before = snapshot("c");
  // The destination lies two levels below the directory being copied, so a copy that went ahead
  // would feed on its own output. The refusal has to come before a first directory is made there.
  open("C:\\SRC", "C:\\SRC\\TREE\\SUB");
  typeMoveTo("TREE");
  typeKey('c');
  again();
  EXPECT_EQ(snapshot("c"), before);
  EXPECT_TRUE(screenHas("Can not copy."));
}

TEST_F(Copy, AUsersWorkFileNameIsNeverOverwritten) {
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/DST/!zorva!.bin", "mine");
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_EQ(read("c/DST/!zorva!.bin"), "mine");
  EXPECT_EQ(read("c/DST/A.TXT"), "a");
  // Two entries are the user's file and the copy; a third would be a work file left behind under
  // another name.
  EXPECT_EQ(snapshot("c/DST").size(), 2u);
}

TEST_F(Copy, LinksAreCopiedAsLinksAndLongNamesKept) {
  makeFile("c/SRC/a long name.txt", "long");
  makeDir("c/SRC/TREE");
  std::filesystem::create_symlink("../a long name.txt", host("c/SRC/TREE/to file"));
  // Following this link would pull in the whole host file system, so the copy has to recreate the
  // link itself.
  std::filesystem::create_directory_symlink("/", host("c/SRC/TREE/to root"));
  open();
  // Marks the listed entries except "..", by the name the listing gives them rather than the host
  // name.
  for (int k = 1; k <= listing(kWindow1).count; ++k)
    if (entryName(kWindow1, k) != "..") typeMark(entryName(kWindow1, k));
  typeKey('c');
  again();
  EXPECT_EQ(read("c/DST/a long name.txt"), "long");
  EXPECT_EQ(std::filesystem::read_symlink(host("c/DST/TREE/to file")), "../a long name.txt");
  EXPECT_EQ(std::filesystem::read_symlink(host("c/DST/TREE/to root")), "/");
}

// A second copy onto the first finds each link there as the link it is:
// the same-name policy skips it, as it skips the files, instead of copying
// the link into the directory it points to or refusing it as a directory.
TEST_F(Copy, LinksToDirectoriesCopiedAgainAreSkippedAsTheFilesAre) {
  makeFile("c/SRC/TREE/A.TXT", "a");
  makeDir("c/SRC/SUB");
  std::filesystem::create_directory_symlink("TREE", host("c/SRC/LINK"));
  std::filesystem::create_directory_symlink("../TREE", host("c/SRC/SUB/BACK"));
  makeDir("c/ELSEWHERE");  // both copies of this link lead to one directory
  std::filesystem::create_directory_symlink(host("c/ELSEWHERE"), host("c/SRC/FAR"));
  for (int pass = 1; pass <= 2; ++pass) {
    open();
    for (std::string_view name : {"FAR", "LINK", "SUB", "TREE"}) typeMark(name);
    typeKey('c');
    again();
  }
  EXPECT_EQ(snapshot("c/DST"), snapshot("c/SRC"));
  EXPECT_FALSE(screenHas("Can not copy.")) << screenText();
  EXPECT_FALSE(screenHas("not copied")) << screenText();
  EXPECT_TRUE(screenHas("finished....")) << screenText();
}

TEST_F(Copy, ALongCopyShowsItsPercentageAndEndsWithTheLineAsWritten) {
  makeFile("c/SRC/BIG.BIN", std::string(48 << 20, 'x'));
  open();
  typeMoveTo("BIG.BIN");
  typeKey('c');
  std::set<int> percents;
  // The hook runs when the filer polls the shift keys, which a long copy does between blocks. That
  // lets the test both slow the copy down and read the screen in the middle of it.
  shiftPollHook = [&] {
    // A slow disk: each block takes a while, so the copy passes half a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (int row = 2; row <= 4; ++row) {
      std::string text = rowText(row);
      // The blank after the dots is already the first character of the percentage text. In "....
      // 42%" the text from at + 5 is therefore " 42%", and stoi skips the remaining padding.
      std::size_t at = text.find(".... ");
      if (text.find("copy C:\\SRC\\BIG.BIN") != std::string::npos && at != std::string::npos &&
          text.find('%', at) != std::string::npos)
        percents.insert(std::stoi(text.substr(at + 5)));
    }
    return std::uint8_t(0);
  };
  again();
  EXPECT_GE(percents.size(), 2u) << "the percentage moves";
  EXPECT_LE(*percents.rbegin(), 100);
  // The five blanks after the dots are the width of the percentage, so this shows that it was
  // wiped.
  EXPECT_TRUE(screenHas("copy C:\\SRC\\BIG.BIN ---> C:\\DST\\BIG.BIN ....     ")) << screenText();
  EXPECT_EQ(std::filesystem::file_size(host("c/DST/BIG.BIN")), std::uintmax_t(48) << 20);
}

// A directory of many files of every kind copied file by file: each
// arrives whole with its mode and time, whatever came before it (one
// larger than a block, one with a set-id bit, an empty one, a link, a
// name taken already that the policy overwrites), and nothing else is
// left in the destination or open there.
TEST_F(Copy, AFlatDirectoryOfMixedFilesArrivesFileByFileWithModesAndTimes) {
  option(copy_option::Overwrite);
  const mode_t modes[] = {0644, 0600, 0640, 0755, 0664, 0444, 04755, 0700};
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.DAT", i);
    std::string data =
        i % 9 == 4 ? "" : std::string(std::size_t(i % 7 == 3 ? 40000 : 100 + i), char('a' + i % 26));
    makeFile(std::string("c/SRC/MIX/") + name, data, {2001, 2, 3, 4, 5, i});
    chmod(host(std::string("c/SRC/MIX/") + name).c_str(), modes[i % 8]);
  }
  ASSERT_EQ(symlink("F01.DAT", host("c/SRC/MIX/LINK").c_str()), 0);
  makeFile("c/DST/MIX/F20.DAT", "taken already");
  open();
  typeMark("MIX");
  typeKey('c');
  again();
  EXPECT_TRUE(screenHas("finished...."));
  EXPECT_EQ(snapshot("c/DST/MIX"), snapshot("c/SRC/MIX"));
  for (int i = 0; i < 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.DAT", i);
    struct stat a {
    }, b{};
    ASSERT_EQ(stat(host(std::string("c/SRC/MIX/") + name).c_str(), &a), 0);
    ASSERT_EQ(stat(host(std::string("c/DST/MIX/") + name).c_str(), &b), 0) << name;
    EXPECT_EQ(b.st_mode & 07777, a.st_mode & 07777) << name;
    EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec) << name;
  }
  EXPECT_TRUE(filesOpenIn("c/DST").empty());
  EXPECT_TRUE(filesOpenIn("c/SRC").empty());
}

// Ctrl+Alt between the files of a large directory stops the copy there:
// what arrived is whole, nothing made for the files after it stays or
// stays open, and none of those arrives.
TEST_F(Copy, CtrlAltStopsAFlatCopyWithOnlyWholeFilesBehind) {
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.DAT", i);
    makeFile(std::string("c/SRC/MANY/") + name, std::string(std::size_t(1000 + i), char('a' + i % 26)));
  }
  open();
  typeMark("MANY");
  typeKey('c');
  std::size_t arrived = 0;
  shiftPollHook = [&] {
    std::error_code ec;
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(host("c/DST/MANY"), ec)) ++n;
    if (n >= 10 && arrived == 0) arrived = n;
    return std::uint8_t(arrived ? shift::Ctrl | shift::Alt : 0);
  };
  again();
  ASSERT_GE(arrived, 10u);
  std::size_t copied = 0;
  for (auto& e : std::filesystem::directory_iterator(host("c/DST/MANY"))) {
    std::string name = e.path().filename().string();
    EXPECT_EQ(read("c/DST/MANY/" + name), read("c/SRC/MANY/" + name)) << name;
    ++copied;
  }
  EXPECT_LT(copied, 60u);
  EXPECT_LE(copied, arrived + 1) << "the stop comes before the next file";
  EXPECT_TRUE(filesOpenIn("c/DST").empty());
}

// The destination directory of a flat copy renamed away and another
// made in its place by another program while the copy runs: each file
// arrives once and whole, in the directory that had the destination's
// name when the file was named, none in both and none lost.
TEST_F(Copy, ADestinationReplacedDuringAFlatCopyTakesEachFileOnceWhole) {
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.DAT", i);
    makeFile(std::string("c/SRC/MANY/") + name, std::string(std::size_t(700 + i), char('a' + i % 26)));
  }
  open();
  typeMark("MANY");
  typeKey('c');
  bool replaced = false;
  shiftPollHook = [&] {
    std::error_code ec;
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(host("c/DST/MANY"), ec)) ++n;
    if (!replaced && n >= 10) {
      replaced = true;
      std::filesystem::rename(host("c/DST/MANY"), host("c/DST/GONE"));
      std::filesystem::create_directory(host("c/DST/MANY"));
    }
    return std::uint8_t(0);
  };
  again();
  ASSERT_TRUE(replaced);
  std::map<std::string, int> seen;
  for (const char* dir : {"c/DST/GONE", "c/DST/MANY"})
    for (auto& e : std::filesystem::directory_iterator(host(dir))) {
      std::string name = e.path().filename().string();
      ++seen[name];
      EXPECT_EQ(read(std::string(dir) + "/" + name), read("c/SRC/MANY/" + name)) << dir << "/" << name;
    }
  EXPECT_EQ(seen.size(), 60u);
  for (const auto& [name, times] : seen) EXPECT_EQ(times, 1) << name;
  EXPECT_GE(std::distance(std::filesystem::directory_iterator(host("c/DST/MANY")), {}), 1)
      << "the files after the change go to the new directory";
  EXPECT_TRUE(filesOpenIn("c/DST").empty());
}

}  // namespace
}  // namespace kd::files_test
