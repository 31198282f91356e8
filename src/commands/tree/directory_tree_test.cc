// The directory tree behind "$R": its lines in directory order, the line
// preselected, the choice, giving up, and what it leaves out.
#include "commands/tree/directory_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

// Drive E holds six directories the tree must show, plus a hidden one and a link to TOOLS that it
// must leave out.
class Tree : public ExecScenario {
 protected:
  Tree() {
    for (const char* d : {"e/DOS", "e/TOOLS/BIN", "e/TOOLS/LIB", "e/WORK/A", "e/.hidden"}) makeDir(d);
    symlink(host("e/TOOLS").c_str(), host("e/LINK").c_str());
    mapDrive('E', "e");
    configure("x $R");
  }
  // Directories of a host directory in its own order, as the search gives
  // them: no hidden ones, no links.
  std::vector<std::string> subdirectories(const std::string& rel) {
    std::vector<std::string> out;
    DIR* d = opendir(host(rel).c_str());
    // The names stay in readdir order; sorting them would break the comparison with the drawn
    // lines.
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      struct stat st {};
      // lstat looks at the link itself, so LINK does not count as a directory. The test for a
      // leading dot drops ".", ".." and .hidden together.
      if (n[0] == '.' || lstat((host(rel) + "/" + n).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      out.push_back(n);
    }
    closedir(d);
    return out;
  }
  void expectedLines(const std::string& rel, const std::string& prefix, std::vector<std::string>& out) {
    std::vector<std::string> dirs = subdirectories(rel);
    for (std::size_t i = 0; i < dirs.size(); ++i) {
      out.push_back(prefix + "+- " + dirs[i]);
      // Works out the bars independently of the scan: a directory with a later sibling gives its
      // children "|  ", the last one gives them blanks.
      expectedLines(rel + "/" + dirs[i], prefix + (i + 1 < dirs.size() ? "|  " : "   "), out);
    }
  }
  // Screen rows count from 1, so 0 means the text was not found.
  int rowOf(const std::string& text, int from = 1) {
    for (int r = from; r <= 25; ++r)
      if (rowText(r).find(text) != std::string::npos) return r;
    return 0;
  }
};

TEST_F(Tree, LinesInDirectoryOrderWithTheWindowsDirectoryPreselected) {
  startIn("e/TOOLS/BIN");
  run();
  type(letter('y'));
  type(key(scan::Enter, '\r'));  // the drive of the window
  run();                         // the list waits for a key
  std::vector<std::string> lines = {"[root]"};
  expectedLines("e", "", lines);
  // The root line and DOS, TOOLS, BIN, LIB, WORK and A.
  ASSERT_EQ(lines.size(), 7u);
  int row = 0;
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    // Searching from the row below the last hit checks the order as well as the presence. The
    // added space keeps a name from matching the start of a longer one.
    row = rowOf(line + " ", row + 1);
    EXPECT_NE(row, 0);
  }
  EXPECT_NE(messageArea().find("Directorytree ---"), std::string::npos);
  EXPECT_NE(messageArea().find("Now scanning directories."), std::string::npos);
  int bin = rowOf("+- BIN"), lib = rowOf("+- LIB");
  // Both rows are compared at the same column, so a difference in attribute comes from the bar and
  // not from the text.
  EXPECT_NE(rowAttrs(bin)[45], rowAttrs(lib)[45]);  // the cursor bar is on BIN
  EXPECT_FALSE(screenHas("hidden"));
  EXPECT_FALSE(screenHas("LINK"));
}

TEST_F(Tree, TheChoiceGoesIntoTheLineAsAHostPath) {
  startIn("e/TOOLS/BIN");
  run();
  // The first Enter accepts the drive offered, the second takes the preselected line without
  // moving the cursor.
  type({letter('y'), key(scan::Enter, '\r'), key(scan::Enter, '\r')});
  EXPECT_EQ(run(), exit_code::Quit);
  EXPECT_EQ(handedOver(), "x '" + host("e/TOOLS/BIN") + "/'");
}

TEST_F(Tree, AnotherDriveStartsOnTheRoot) {
  start();
  // The drive letter needs no Enter after it, and Space chooses in the list just as Enter does.
  type({letter('y'), letter('e'), key(scan::Space, ' ')});
  EXPECT_EQ(run(), exit_code::Quit);
  EXPECT_EQ(handedOver(), "x '" + host("e") + "/'");
}

TEST_F(Tree, EscInTheListOrAtTheDriveAbandonsTheCommand) {
  // The first pass accepts the drive and gives up in the list; the second gives up at the drive
  // question.
  for (Keystroke second : {key(scan::Enter, '\r'), key(scan::Esc, 0x1B)}) {
    forgetState();
    start();
    type({letter('y'), second});
    if (second.scan == scan::Enter) type(key(scan::Esc, 0x1B));
    EXPECT_EQ(run(), exit_code::ScriptEnded);
    EXPECT_FALSE(handedOverAtAll());
    EXPECT_FALSE(exists("tmp/!zorva!.bat"));
  }
}

TEST_F(Tree, ADriveWithoutDirectoriesShowsTheRootAlone) {
  makeDir("f");
  mapDrive('F', "f");
  start();
  type({letter('y'), letter('f')});
  run();
  EXPECT_NE(rowOf("[root]"), 0);
  // Every line below the root carries "+- ", so finding none proves that the root stands alone.
  EXPECT_EQ(rowOf("+- "), 0);
}

// Below the DOS limit the tree goes on as deep as the drive does, and a
// directory chosen there goes into the line whole.
TEST_F(Tree, DirectoriesDeeperThanDosPathsAreShownAndChosen) {
  std::string chain = "h";
  for (int i = 0; i < 10; ++i) chain += "/LEVELNAME" + std::to_string(i);  // ten letters a level
  makeDir(chain);
  mapDrive('H', "h");
  start();
  type({letter('y'), letter('h')});
  run();
  int lines = 0;
  for (int row = rowOf("+- LEV"); row != 0; row = rowOf("+- LEV", row + 1)) ++lines;
  EXPECT_EQ(lines, 10) << screenText();
  forgetState();
  start();
  type({letter('y'), letter('h')});
  for (int i = 0; i < 10; ++i) type(key(scan::Down));
  type(key(scan::Enter, '\r'));
  EXPECT_EQ(run(), exit_code::Quit);
  // A line that long goes to the shell through the batch file.
  std::string line = "x '" + host(chain) + "/'";
  EXPECT_TRUE(handedOver() == line || hostFile("tmp/!zorva!.bat") == line + "\n")
      << hostFile("tmp/!zorva!.bat");
}

TEST_F(Tree, ScanningStopsAtEightHundredDirectories) {
  // With the root as one of the 800 nodes only 799 of these fit, so 805 is enough to bring up the
  // message.
  for (int i = 0; i < 805; ++i) makeDir("g/D" + std::to_string(i));
  mapDrive('G', "g");
  start();
  type({letter('y'), letter('g')});
  run();
  EXPECT_NE(messageArea().find("The tree shows the first 800 directories only."), std::string::npos);
}

}  // namespace
}  // namespace kd::exec_test
