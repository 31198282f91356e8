/*
 * Lays out host files, drives the program with typed keys and compares rows of the information box
 * as plain text. A scenario either types "f" for the command or, with a switch line in the
 * definition file, moves the cursor to get the automatic display. The definition has to be written
 * before open(), and again() comes between the keys and the reading of the screen. Sizes are
 * expected in clusters of the disk the test runs on, so they are computed from the listing.
 */
#include "commands/info/file_info.h"

#include "commands/info/info_formats.h"
#include "dir/load_window.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class Info : public FilesScenario {
 protected:
  std::string line(int n) { return rowText(1 + n).substr(1, 78); }  // inside the title box
  // Taken from the opened listing, so call it after open(); a fixed size would tie the tests to
  // one disk.
  std::uint64_t cluster() { return listing(kWindow1).clusterBytes; }
};

TEST_F(Info, TheCursorFileShowsItsPathAttributesTimeAndSize) {
  makeFile("c/SRC/A.TXT", std::string(500, 'x'), {2021, 2, 3, 4, 5, 6});
  open();
  typeMoveTo("A.TXT");
  typeKey('f');
  again();
  EXPECT_EQ(line(1).substr(0, 8), "DiskSize");
  EXPECT_NE(line(1).find("Clst" + Padded(cluster(), 5)), std::string::npos) << line(1);
  EXPECT_EQ(line(2).substr(0, 17), "Path:C:\\SRC\\A.TXT");
  EXPECT_EQ(line(3).substr(0, 65), "FileAttribute :  ___a / 2021-02-03  04:05:06  / Size          500");
  EXPECT_NE(line(3).find("  / Size          500"), std::string::npos) << line(3);
}

TEST_F(Info, MarkedFilesAddUpInWholeClustersAndTheParentIsNoFile) {
  makeFile("c/SRC/A.TXT", "1");
  makeFile("c/SRC/B.TXT", "2");
  open();
  typeMark("..");
  typeMark("A.TXT");
  typeMark("B.TXT");
  typeKey('f');
  again();
  EXPECT_EQ(line(2).substr(0, 65), "Marked Entrys       2 / Total files         2 / Directorys      0");
  // Two one-byte files fill one cluster apiece, hence 2 * cluster(). The marked ".." adds to
  // neither count, and the time stays masked because a total has no single date.
  EXPECT_NE(line(3).find("**:**:**  / Size" + Grouped(2 * cluster())), std::string::npos) << line(3);
}

TEST_F(Info, ADirectoryIsMeasuredByTheCommandOnly) {
  writeKdDef(FilesKdDef("823 +\r\n"));
  makeFile("c/SRC/TREE/A.TXT", "1");
  makeFile("c/SRC/TREE/SUB/B.TXT", "2");
  // A link to the root inside the tree: following it would measure the whole host disk, so the
  // expected sum counts it as one entry.
  std::filesystem::create_directory_symlink("/", host("c/SRC/TREE/ROOT"));
  open();
  typeMoveTo("TREE");
  // Leaves TREE and comes back, so that the last key is a plain cursor move onto it.
  type(key(scan::Up));
  type(key(scan::Down));  // the automatic display of TREE
  again();
  EXPECT_NE(line(3).find("  / Size            0"), std::string::npos) << line(3);
  typeKey('f');
  again();
  // Two files, the link alone, and the entries of two directories (".",
  // "..", and their names) each in one cluster.
  std::uint64_t c = cluster();
  // TREE holds five entries (".", "..", A.TXT, SUB, ROOT), 160 bytes, and SUB three, 96 bytes.
  // With 4096-byte clusters both round up to one, so the sum is 4 clusters, 16384.
  std::uint64_t expected =
      2 * c + ClusterRounded(5 * 32, std::uint32_t(c)) + ClusterRounded(3 * 32, std::uint32_t(c));
  EXPECT_NE(line(3).find("  / Size" + Grouped(expected)), std::string::npos) << line(3) << " " << expected;
}

TEST_F(Info, TheAutomaticDisplayShowsTheFullHostName) {
  writeKdDef(FilesKdDef("823 +\r\n"));
  makeFile("c/SRC/libh2u_yet_another_long.name.a", "x");
  open();
  typeMoveTo("..");
  type(key(scan::Down));
  again();
  EXPECT_EQ(line(2).substr(0, 44), "Path:C:\\SRC\\libh2u_yet_another_long.name.a  ");
}

TEST_F(Info, ALongPathKeepsItsDriveAndItsEnd) {
  writeKdDef(FilesKdDef("823 +\r\n"));
  std::string name(90, 'n');
  name += ".end";
  makeFile("c/SRC/" + name, "x");
  open();
  typeMoveTo("..");
  type(key(scan::Down));
  again();
  EXPECT_EQ(line(2).substr(0, 8), "Path:C:~");
  // The path field has 72 cells: "C:~" takes 3 and the end of the name 69, whose last four start
  // at offset 65.
  EXPECT_EQ(line(2).substr(5 + 3 + 65, 4), ".end");
}

// A long path of double-byte names is cut between two characters: where
// the cut would start on a second byte, a blank takes the first half's place.
TEST_F(Info, ALongDoubleBytePathIsCutBetweenCharacters) {
  options.codePage = 932;
  writeKdDef(FilesKdDef("823 +\r\n"));
  std::string name;
  for (int i = 0; i < 40; ++i) name += "\u3042";  // hiragana A, 82h A0h
  makeFile("c/SRC/" + name + ".txt", "x");
  open();
  typeMoveTo("..");
  type(key(scan::Down));
  again();
  std::string tail;
  // After "C:~" 69 cells remain. ".txt" takes 4, leaving 65, an odd number: 32 whole characters
  // fill 64 and the blank fills the last.
  for (int i = 0; i < 32; ++i) tail += "\x82\xA0";
  EXPECT_EQ(line(2).substr(0, 5 + 72), "Path:C:~ " + tail + ".txt");
}

TEST_F(Info, AnEmptyListing) {
  writeKdDef(FilesKdDef("806 +\r\n"));  // a root without its volume label lists nothing
  makeDir("empty");
  mapDrive('E', "empty");
  open("E:\\", "C:\\DST");
  typeKey('f');
  again();
  ASSERT_EQ(listing(kWindow1).count, 0);
  EXPECT_EQ(line(2).substr(0, 21), "Path:    No files ...");
  EXPECT_EQ(line(3).substr(0, 65), "FileAttribute :  **** / ****-**-**  **:**:**  / Size            0");
}

}  // namespace
}  // namespace kd::files_test
