/*
 * Loads host directories into a filer window and checks what the listing, cursor, path and message
 * area hold afterwards. A test builds its tree under c/ or tmp/, which the filer sees as drives C
 * and T, calls start() with its settings, and then load(). The state block belongs to the started
 * filer, so paths and cursor rows are set between those two calls, while drive options are set
 * before start(). Expected listings are written out or taken from a direct DOS search of the same
 * directory. The permission tests run their check in a child process when the user is root, and
 * the PlaceCursor tests fill the listing by hand.
 */
#include "dir/load_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dir/dir_test_fixture.h"
#include "param_name.h"

namespace kd {
namespace {

using dirtest::DirTest;

class Load : public DirTest {
 protected:
  // Counts the entries that have the given attribute bit; entries are numbered from 1 up to and
  // including count.
  int countWith(Window w, std::uint8_t bit) {
    int n = 0;
    for (int k = 1; k <= listing(w).count; ++k) n += (entry(w, k).attr & bit) != 0;
    return n;
  }
  bool listed(Window w, std::string_view name) {
    auto v = names(w);
    return std::find(v.begin(), v.end(), name) != v.end();
  }
  std::string blankMessageArea() { return std::string(3 * 78, ' '); }
};

// Passed to start() as the change to the settings; it makes entry 1 of a listing the directory's
// own entry, "*.*".
void ShowOwnEntry(Settings& s) { s.switches[sw::ShowOwnEntry] = 1; }

TEST_F(Load, SubdirectoryListsParentFirstAndNeverDot) {
  makeFile("c/SUB/ZED.TXT");
  makeFile("c/SUB/ALPHA.TXT");
  makeDir("c/SUB/INNER");
  start();
  load(kWindow1, "C:\\SUB\\");
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"..", "INNER", "ALPHA.TXT", "ZED.TXT"}));
  // Only plain files are counted: ".." and INNER are directories, which leaves two of the four
  // entries.
  EXPECT_EQ(listing(kWindow1).fileCount, 2);
}

TEST_F(Load, OwnEntryTakesTheAttributeOfDotAndStaysOnTop) {
  makeFile("c/SUB/A.TXT");
  makeDir("c/SUB/AAA");
  start(ShowOwnEntry);
  load(kWindow1, "C:\\SUB\\");
  // The sort starts below "*.*" and "..", so AAA can't move above them even though it is a
  // directory too.
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"*.*", "..", "AAA", "A.TXT"}));
  EXPECT_TRUE(entry(kWindow1, 1).attr & attr::Directory);
  EXPECT_EQ(entry(kWindow1, 1).size, 0);
}

// Local time as the host keeps it, and the same moment packed as DOS does.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
  // A tm_isdst of -1 leaves it to mktime to find out whether summer time applied, so the result
  // matches the host's local clock on either side of a change.
  tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second, tm.tm_isdst = -1;
  return std::mktime(&tm);
}
std::uint32_t DosTime(int year, int month, int day, int hour, int minute, int second) {
  // Seconds are stored halved in the low five bits, so 8 seconds become 4 and an odd second would
  // be lost. The tests therefore use even seconds. The year counts from 1980: 2021 is stored as
  // 41.
  return std::uint32_t(year - 1980) << 25 | std::uint32_t(month) << 21 | std::uint32_t(day) << 16 |
         std::uint32_t(hour) << 11 | std::uint32_t(minute) << 5 | std::uint32_t(second / 2);
}
void SetTime(const std::string& host, std::time_t t) {
  // Both the access and the modification time are set, in whole seconds.
  timeval tv[2] = {{t, 0}, {t, 0}};
  utimes(host.c_str(), tv);
}

// The own entry takes the time of ".", the directory itself.
TEST_F(Load, OwnEntryTakesTheTimeOfDot) {
  makeFile("c/SUB/A.TXT", 0, LocalTime(2019, 5, 6, 7, 8, 10));
  // This has to follow makeFile, because creating a file in a directory sets the directory's own
  // modification time to now.
  SetTime(host("c/SUB"), LocalTime(2021, 3, 4, 5, 6, 8));
  start(ShowOwnEntry);
  load(kWindow1, "C:\\SUB\\");
  ASSERT_EQ(entry(kWindow1, 1).name.str(), "*.*");
  EXPECT_EQ(entry(kWindow1, 1).time, DosTime(2021, 3, 4, 5, 6, 8));
}

// A mask that "." does not match: the own entry is a read-only directory
// with the time of the first entry found, and that entry is still listed.
TEST_F(Load, OwnEntryUnderAMaskThatExcludesDot) {
  makeFile("c/SUB/A.TXT", 0, LocalTime(2019, 5, 6, 7, 8, 10));
  makeFile("c/SUB/B.DOC", 0, LocalTime(2018, 1, 2, 3, 4, 6));
  SetTime(host("c/SUB"), LocalTime(2021, 3, 4, 5, 6, 8));
  start(ShowOwnEntry);
  win(kWindow1).mask = "*.TXT";
  load(kWindow1, "C:\\SUB\\");
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"*.*", "A.TXT"}));
  EXPECT_EQ(entry(kWindow1, 1).attr, attr::ReadOnly | attr::Directory);
  // The directory, A.TXT and B.DOC have different years, so 2019 can only come from A.TXT, the
  // first record the masked search returns. The listing loop then starts with that same record,
  // which is why A.TXT also appears as entry 2.
  EXPECT_EQ(entry(kWindow1, 1).time, DosTime(2019, 5, 6, 7, 8, 10));
  EXPECT_EQ(entry(kWindow1, 2).time, DosTime(2019, 5, 6, 7, 8, 10));
}

TEST_F(Load, RootHasNoParentAndItsOwnEntryIsReadOnlyDirectory) {
  makeFile("c/FILE.TXT");
  start(ShowOwnEntry);
  load(kWindow1, "C:\\");
  auto v = names(kWindow1);
  EXPECT_EQ(v.front(), "*.*");
  // A root has no "." record to copy an attribute from, so the own entry gets the fixed pair of
  // bits.
  EXPECT_EQ(entry(kWindow1, 1).attr, attr::ReadOnly | attr::Directory);
  EXPECT_EQ(std::count(v.begin(), v.end(), ".."), 0);
  EXPECT_EQ(std::count(v.begin(), v.end(), "."), 0);
  EXPECT_TRUE(listed(kWindow1, "FILE.TXT"));
}

TEST_F(Load, VolumeLabelOnlyInTheRootAndOnlyUnlessHidden) {
  makeDir("c/SUB");
  start();
  load(kWindow1, "C:\\");
  EXPECT_EQ(countWith(kWindow1, attr::Volume), 1);
  load(kWindow1, "C:\\SUB\\");
  EXPECT_EQ(countWith(kWindow1, attr::Volume), 0);
  // The attributes to search for are settled at start-up from the settings, so the filer is
  // started again to test the switch.
  start([](Settings& s) { s.switches[sw::HideVolumeLabels] = 1; });
  load(kWindow1, "C:\\");
  EXPECT_EQ(countWith(kWindow1, attr::Volume), 0);
}

TEST_F(Load, HiddenFilesUnlessTheConfigurationHidesThem) {
  // A host name with a leading dot shows up in DOS as a hidden file.
  makeFile("c/.secret");
  makeFile("c/PLAIN.TXT");
  start();
  load(kWindow1, "C:\\");
  EXPECT_EQ(countWith(kWindow1, attr::Hidden), 1);
  start([](Settings& s) { s.switches[sw::HideHiddenFiles] = 1; });
  load(kWindow1, "C:\\");
  EXPECT_EQ(countWith(kWindow1, attr::Hidden), 0);
  EXPECT_TRUE(listed(kWindow1, "PLAIN.TXT"));
}

// Past 1024 entries the first 1024 in the order the directory gives them
// are kept ("..", then 1023 files), then sorted.
TEST_F(Load, AtMost1024EntriesTheFirstInDosOrderThenSorted) {
  makeFiles("c/BIG", 1100);
  start();
  std::vector<std::string> firstFound;
  FindState search;
  FindRecord r;
  // 0x37 is the full search set 0x3F without the volume label bit 0x08, the same set a load uses
  // below the root. The direct search therefore meets the files in the order the load does. It
  // stops at 1023 names because ".." takes one of the 1024 places.
  for (DosError e = machine().dos.findFirst("C:\\BIG\\*.*", 0x37, search, r);
       ok(e) && firstFound.size() < 1023; e = machine().dos.findNext(search, r))
    if (r.name != "." && r.name != "..") firstFound.push_back(r.name.str());
  std::sort(firstFound.begin(), firstFound.end());
  load(kWindow1, "C:\\BIG\\");
  ASSERT_EQ(listing(kWindow1).count, 1024);
  EXPECT_EQ(listing(kWindow1).fileCount, 1023);
  auto v = names(kWindow1);
  EXPECT_EQ(v.front(), "..");
  EXPECT_EQ(std::vector<std::string>(v.begin() + 1, v.end()), firstFound);
}

TEST_F(Load, WorkFileIsHiddenInTheTmpDirectoryOnly) {
  makeFile("tmp/!zorva!.$$$");
  makeFile("tmp/OTHER");
  makeFile("c/!zorva!.$$$");
  start();
  load(kWindow1, "T:\\");
  EXPECT_TRUE(listed(kWindow1, "OTHER"));
  EXPECT_FALSE(listed(kWindow1, "!ZORVA!.$$$"));
  load(kWindow1, "C:\\");
  EXPECT_TRUE(listed(kWindow1, "!ZORVA!.$$$"));
}

TEST_F(Load, SizesRoundUpToClustersAndDiskFiguresAre64Bit) {
  start();
  std::uint32_t cluster = 0;
  {
    // This first load only finds out the cluster size of the host's disk, from which the file
    // sizes below are made.
    load(kWindow1, "C:\\");
    cluster = listing(kWindow1).clusterBytes;
  }
  ASSERT_GT(cluster, 0u);
  makeFile("c/EMPTY");
  makeFile("c/ONE", 1);
  makeFile("c/EXACT", cluster);
  makeFile("c/OVER", cluster + 1);
  makeDir("c/DIR");
  load(kWindow1, "C:\\");
  // EMPTY takes no cluster, ONE and EXACT take one each, and OVER takes two, which makes four. DIR
  // adds nothing to the bytes or to the file count.
  EXPECT_EQ(listing(kWindow1).allocatedBytes, 4 * std::int64_t(cluster));
  EXPECT_EQ(listing(kWindow1).fileCount, 4);
  EXPECT_GT(listing(kWindow1).diskTotal, 0);
  EXPECT_LE(listing(kWindow1).diskFree, listing(kWindow1).diskTotal);
  EXPECT_EQ(listing(kWindow1).diskTotal % cluster, 0);
}

TEST(ClusterRounded, AnyClusterSize) {
  EXPECT_EQ(ClusterRounded(0, 4096), 0);
  EXPECT_EQ(ClusterRounded(1, 4096), 4096);
  EXPECT_EQ(ClusterRounded(4096, 4096), 4096);
  // 5 GiB doesn't fit in 32 bits and is already a multiple of 4096, so it must come back
  // unchanged.
  EXPECT_EQ(ClusterRounded(std::int64_t(5) << 30, 4096), std::int64_t(5) << 30);
  // (1000 + 2999) / 3000 is 1, giving 3000; rounding by masking off low bits would be wrong for
  // this size.
  EXPECT_EQ(ClusterRounded(1000, 3000), 3000);  // not a power of two
  EXPECT_EQ(ClusterRounded(1000, 0), 1000);
}

TEST_F(Load, SortSwitchOffKeepsDosOrder) {
  for (const char* n : {"c/D/QQ", "c/D/AA", "c/D/MM", "c/D/BB", "c/D/ZZ"}) makeFile(n);
  start([](Settings& s) { s.switches[sw::SortDirectory] = 0; });
  std::vector<std::string> dos;
  FindState st;
  FindRecord r;
  // Only "." is dropped, since a load lists ".." as an entry. With the sort off, the window must
  // show exactly what this search gives.
  for (DosError e = machine().dos.findFirst("C:\\D\\*.*", 0x37, st, r); ok(e);
       e = machine().dos.findNext(st, r))
    if (r.name != ".") dos.push_back(r.name.str());
  load(kWindow1, "C:\\D\\");
  EXPECT_EQ(names(kWindow1), dos);
}

TEST_F(Load, LeavesTheDosCurrentDirectoryAtTheWindow) {
  makeDir("c/HERE");
  start();
  load(kWindow1, "C:\\HERE\\");
  DosText cwd;
  ASSERT_TRUE(ok(machine().dos.currentDirectory(0, cwd)));
  // DOS gives the current directory without drive letter or leading backslash, and counts drives
  // from A as 0, so C is 2.
  EXPECT_EQ(cwd, "HERE");
  EXPECT_EQ(machine().dos.currentDrive(), 2);
}

TEST_F(Load, CursorStaysOnTheSameFileAndRow) {
  makeFiles("c/BIG", 100);
  start();
  // PlaceCursor tries to keep this stored row. Behind "..", F0050.TXT is entry 51, so top becomes
  // 51 - 5 = 46, and the 55 entries below that are enough to fill the window.
  win(kWindow1).setCursorRow(5);
  load(kWindow1, "C:\\BIG\\", "C:\\BIG\\F0050.TXT");
  EXPECT_EQ(listing(kWindow1).top + win(kWindow1).cursorRow(), 51);
  EXPECT_EQ(win(kWindow1).cursorRow(), 5);
  EXPECT_EQ(listing(kWindow1).top, 46);
}

// --- drive errors -------------------------------------------------------

// A drive that fails: the message, then lastPath, or exitPath when the
// failed drive is that of lastPath (which would fail the same way).
struct FallBackCase {
  const char* name;
  const char* target;
  const char* lastPath;
  // Used only when a drive that isn't ready is also the drive of lastPath; a wrong drive name goes
  // to lastPath in any case.
  const char* exitPath;
  const char* message;
  const char* landsIn;
};

class FallBack : public Load, public ::testing::WithParamInterface<FallBackCase> {};

TEST_P(FallBack, ReportsTheDriveAndLoadsWhereItFallsBack) {
  const FallBackCase& c = GetParam();
  // Drive D points at a host directory that is not created, which makes it a drive that isn't
  // ready. Q is not set up here, so it serves as a wrong drive name.
  options.drives['D'] = host("missing");
  makeFile("c/SUB/KEPT.TXT");
  start();
  filer().state().lastPath = c.lastPath;
  filer().state().exitPath = c.exitPath;
  load(kWindow1, c.target);
  EXPECT_NE(messageArea().find(c.message), std::string::npos) << messageArea();
  EXPECT_EQ(win(kWindow1).path.str(), c.landsIn);
  // The path alone would match even if the retry had loaded nothing, so the listing is checked as
  // well.
  if (std::string_view(c.landsIn) == "C:\\SUB\\") {
    EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"..", "KEPT.TXT"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Load, FallBack,
                         ::testing::Values(FallBackCase{"NotReadyToLastPath", "D:\\", "C:\\SUB\\", "T:\\",
                                                        "Drive is not ready.", "C:\\SUB\\"},
                                           FallBackCase{"NotReadyOnTheDriveOfLastPathToExitPath", "D:\\",
                                                        "D:\\OLD\\", "T:\\", "Drive is not ready.", "T:\\"},
                                           FallBackCase{"WrongDriveNameToLastPath", "Q:\\WHERE\\",
                                                        "C:\\SUB\\", "T:\\", "Drive name is wrong.",
                                                        "C:\\SUB\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory removed by another program, or gone from a state block of
// an older run: its nearest parent that exists, and a line that says so.
TEST_F(Load, DirectoryGoneFromAWorkingDriveGivesItsNearestParentAndSaysSo) {
  makeFile("c/ROOTFILE");
  makeFile("c/A/INA");
  struct Case {
    const char* gone;
    const char* shown;
    const char* entry;
  };
  for (Case c : {Case{"C:\\A\\GONE\\DEEPER\\", "C:\\A\\", "INA"}, Case{"C:\\A\\GONE\\", "C:\\A\\", "INA"},
                 Case{"C:\\GONE\\DEEPER\\", "C:\\", "ROOTFILE"}}) {
    start();
    ClearMessageArea(filer().screen);
    load(kWindow1, c.gone);
    EXPECT_EQ(win(kWindow1).path.str(), c.shown) << c.gone;
    EXPECT_TRUE(listed(kWindow1, c.entry)) << c.gone;
    EXPECT_NE(messageArea().find("The directory is gone: its nearest parent is shown."), std::string::npos)
        << c.gone;
  }
}

// The window keeps the limit of its entries, and says so at every load.
TEST_F(Load, ADirectoryOfMoreEntriesThanTheWindowHoldsSaysHowMany) {
  makeFiles("c/MANY", 1500);
  start();
  for (int time = 0; time < 2; ++time) {
    // The area is cleared before each load, so the line found afterwards must come from that load
    // and not from the one before.
    ClearMessageArea(filer().screen);
    load(kWindow1, "C:\\MANY\\");
    EXPECT_EQ(listing(kWindow1).count, kMaxEntries);
    // The total is 1500 files and "..". The load gets it from the 1024 entries it listed, the one
    // record already fetched when the window was full, and the 476 still to come.
    EXPECT_NE(messageArea().find("Only 1024 of 1501 entries are listed: a mask narrows the window (P)."),
              std::string::npos)
        << messageArea();
  }
  ClearMessageArea(filer().screen);
  load(kWindow1, "C:\\");
  EXPECT_EQ(messageArea().find("Only "), std::string::npos);
}

TEST_F(Load, SecondFailureLeavesTheOldListing) {
  makeFile("c/ONE.TXT");
  start();
  load(kWindow1, "C:\\");
  auto before = names(kWindow1);
  // With lastPath on the same bad drive, the retry fails too. A retry starts no further load,
  // which ends the recursion, and since neither load got as far as reading entries, the old
  // listing is still there.
  filer().state().lastPath = "Q:\\";
  load(kWindow1, "Q:\\");
  EXPECT_EQ(names(kWindow1), before);
  EXPECT_EQ(win(kWindow1).path.str(), "Q:\\");
}

// A block of an older or broken run: a path without its final backslash
// gets it back; one without a drive is a wrong drive name.
TEST_F(Load, BrokenPathsInTheStateBlock) {
  makeFile("c/SUB/IN.TXT");
  start();
  filer().state().lastPath = "C:\\SUB\\";
  load(kWindow1, "C:\\SUB", "C:\\SUB\\IN.TXT");
  EXPECT_EQ(win(kWindow1).path.str(), "C:\\SUB\\");
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"..", "IN.TXT"}));
  // In turn: too short, no colon in second place, no letter for the drive, and a path that fills
  // all 67 characters without having the form of one.
  std::vector<std::string> brokenPaths = {"", "SUB\\", "1:\\", std::string(67, 'x')};
  for (const std::string& broken : brokenPaths) {
    load(kWindow1, broken, "C:\\SUB\\IN.TXT");
    EXPECT_NE(messageArea().find("Drive name is wrong."), std::string::npos) << broken;
    EXPECT_EQ(win(kWindow1).path.str(), "C:\\SUB\\");
    // The retry looks for kRetryTarget, not IN.TXT, and as no entry has that name the cursor goes
    // to row 2.
    EXPECT_EQ(win(kWindow1).cursorRow(), 2);
  }
}

// Permissions do not bind root, and CI runs as root: there the check runs
// in a child that has become an ordinary user. The child ends without its
// destructors: what it makes in the temporary directory (a machine's
// state) goes into one of its own, which the parent removes.
bool AsOrdinaryUser(const std::function<bool()>& check, const std::string& tree) {
  if (geteuid() != 0) return check();
  std::string tmpl = (std::filesystem::temp_directory_path() / "kd-child-XXXXXX").string();
  // mkdtemp writes the real name into tmpl and creates a directory only its owner can use, so it
  // is given to user 65534 before the child needs it.
  if (!mkdtemp(tmpl.data()) || chown(tmpl.c_str(), 65534, 65534) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    // The tree's root has to be opened up while the child is still root, since the ordinary user
    // doesn't own it and couldn't change its mode.
    chmod(tree.c_str(), 0755);
    setenv("TMPDIR", tmpl.c_str(), 1);
    // The group goes first, because after setuid the process no longer has the right to change it.
    // If either call fails, the check isn't run and the result is a failure. The answer travels
    // back as the exit status, because the parent can't see the child's memory.
    bool passed = setgid(65534) == 0 && setuid(65534) == 0 && check();
    _exit(passed ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  // A child ended by a signal counts as failed, as does one with a nonzero status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Not readable (000) or readable but not searchable (r--): the window is
// not moved there, its cursor stays on the directory, and the line says why.
TEST_F(Load, UnreadableDirectoryLeavesTheWindowWhereItWasAndSaysSo) {
  makeFile("c/LOCKED/INSIDE");
  chmod(host("c").c_str(), 0777);
  // With 0000 the search itself is refused. With 0444 the names can be read but the directory
  // can't be entered, so the refusal comes from the change of directory. Both must end in the same
  // message.
  for (mode_t mode : {0000, 0444}) {
    chmod(host("c/LOCKED").c_str(), mode);
    EXPECT_TRUE(AsOrdinaryUser(
        [&] {
          start();
          load(kWindow1, "C:\\");
          // The way back takes its cursor entry from cursorFile, not from the name passed to
          // load(), so this is what brings the cursor to LOCKED.
          win(kWindow1).cursorFile = "C:\\LOCKED";
          load(kWindow1, "C:\\LOCKED\\", "..");
          // Top and row add up to an entry number counted from 1, hence the k - 1 for the vector
          // of names.
          int k = listing(kWindow1).top + win(kWindow1).cursorRow();
          return messageArea().find("The directory cannot be read.") != std::string::npos &&
                 win(kWindow1).path.str() == "C:\\" && names(kWindow1)[std::size_t(k - 1)] == "LOCKED";
        },
        host("")))
        << std::oct << mode;
  }
  // The mode is put back so that an ordinary user can enter and remove the directory when the tree
  // is cleaned up.
  chmod(host("c/LOCKED").c_str(), 0755);
}

// When even where the window was cannot be read, the window still shows.
TEST_F(Load, UnreadableEverywhereStillDrawsAndSaysSo) {
  makeFile("c/LOCKED/INSIDE");
  chmod(host("c").c_str(), 0777);
  chmod(host("c/LOCKED").c_str(), 0);
  EXPECT_TRUE(AsOrdinaryUser(
      [&] {
        start();
        // As lastPath equals the path being loaded, there is nowhere to go back to. The load
        // carries on with an empty listing, and the path found on the screen shows that the window
        // was drawn.
        filer().state().lastPath = "C:\\LOCKED\\";
        load(kWindow1, "C:\\LOCKED\\");
        return messageArea().find("cannot be read") != std::string::npos &&
               win(kWindow1).path.str() == "C:\\LOCKED\\" && listing(kWindow1).count == 0 &&
               screenRow(6).find("LOCKED") != std::string::npos;
      },
      host("")));
  chmod(host("c/LOCKED").c_str(), 0755);
}

// --- PlaceCursor ----------------------------------------------------------

struct CursorCase {
  // One call of PlaceCursor: the number of entries, the entry looked for and the row stored
  // before, then the top and row expected.
  int count, target;  // target 0: a name that is not there
  int storedRow;
  int top, row;
};

class PlaceCursorCases : public DirTest, public ::testing::WithParamInterface<CursorCase> {};

// 80 x 25: 16 list rows.
TEST_P(PlaceCursorCases, PutsTopAndRow) {
  const CursorCase& c = GetParam();
  Filer& f = start();
  // The entries are written directly below, without a load that would map the listing first.
  MapListing(f.storage, f.machine.ems);
  for (int k = 1; k <= c.count; ++k) {
    char name[13];
    std::snprintf(name, sizeof name, "E%d", k);
    Entry(f.listings(), kWindow1, k) = FileEntry{};
    Entry(f.listings(), kWindow1, k).name = name;
  }
  listing(kWindow1).count = std::uint16_t(c.count);
  // A leftover value that no case expects, so a top that isn't set anew is noticed.
  listing(kWindow1).top = 7;
  win(kWindow1).setCursorRow(std::uint16_t(c.storedRow));
  PlaceCursor(f.cursorView(), kWindow1, c.target ? "E" + std::to_string(c.target) : "NOT.HERE");
  EXPECT_EQ(listing(kWindow1).top, c.top);
  EXPECT_EQ(win(kWindow1).cursorRow(), c.row);
}

// Entry 40 of 45 with row 5 would give top 35 and only 10 entries for 16 rows, so top drops to 45
// - 16 = 29 and the row becomes 11. Of 100 entries, the same request keeps 35 and 5. A stored row
// of 30 is cut to 16 and one of 0 raised to 1. Entry 16 already scrolls, as only entries below 16
// are shown from top 0. A missing name gives row 2, or row 1 when there are fewer than two
// entries.
INSTANTIATE_TEST_SUITE_P(Table, PlaceCursorCases,
                         ::testing::Values(CursorCase{45, 40, 5, 29, 11}, CursorCase{100, 40, 5, 35, 5},
                                           CursorCase{45, 0, 5, 0, 2}, CursorCase{45, 10, 5, 0, 10},
                                           CursorCase{45, 16, 5, 11, 5}, CursorCase{20, 20, 16, 4, 16},
                                           CursorCase{20, 20, 3, 4, 16}, CursorCase{45, 40, 30, 24, 16},
                                           CursorCase{100, 40, 0, 39, 1}, CursorCase{1, 0, 5, 0, 1},
                                           CursorCase{0, 0, 5, 0, 1}),
                         [](const auto& info) {
                           const CursorCase& c = info.param;
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so the three inputs are joined: Of45Entry40Row5.
                           return "Of" + std::to_string(c.count) + "Entry" + std::to_string(c.target) +
                                  "Row" + std::to_string(c.storedRow);
                         });

TEST_F(Load, PlaceCursorPassesOverAVolumeLabelOfTheSameName) {
  Filer& f = start();
  MapListing(f.storage, f.machine.ems);
  Entry(f.listings(), kWindow1, 1) = FileEntry{};
  Entry(f.listings(), kWindow1, 1).name = "DISK";
  // Without the check of this bit the search would stop at entry 1; the file of the same name is
  // entry 3, which fits on the first screen and so becomes row 3.
  Entry(f.listings(), kWindow1, 1).attr = attr::Volume;
  Entry(f.listings(), kWindow1, 2) = FileEntry{};
  Entry(f.listings(), kWindow1, 2).name = "X";
  Entry(f.listings(), kWindow1, 3) = FileEntry{};
  Entry(f.listings(), kWindow1, 3).name = "DISK";
  listing(kWindow1).count = 3;
  PlaceCursor(f.cursorView(), kWindow1, "DISK");
  EXPECT_EQ(win(kWindow1).cursorRow(), 3);
}

}  // namespace
}  // namespace kd
