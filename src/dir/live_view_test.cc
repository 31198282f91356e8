// Windows that follow the disk: what another program does to a window's
// directory shows while the filer waits for a key, with the cursor, the
// marks, the mask and the top row kept.
#include "dir/live_view.h"

#include <cstdlib>

#include "model/mark_list.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

// Each test starts the filer on a small host tree, hands elsewhere() a shell command, and then
// checks after again() what the windows show. The 830 + line turns the following of the disk on,
// so a test that wants it off must write another definition before open().
class LiveView : public FilesScenario {
 protected:
  LiveView() { writeKdDef(FilesKdDef("830 +\r\n")); }
  // Another program at work on the tree while the filer waits.
  void elsewhere(const std::string& shell) {
    // The lambda holds its own copy of the command, because the reference passed in may be to a
    // temporary that dies with the call. The command runs at the root of the host tree, hence
    // paths such as c/SRC, and a nonzero exit status fails the test.
    meanwhile([this, shell] { ASSERT_EQ(std::system(("cd '" + host("") + "' && " + shell).c_str()), 0); });
  }
  // Pairs of window number and name, in the order of the mark list, so a test sees the order of
  // the marks as well as their owners.
  std::vector<std::pair<int, std::string>> marks() {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& [w, name] : MarkedNames(filer().marks, filer().machine.memory))
      out.emplace_back(w.number(), name.str());
    return out;
  }
};

TEST_F(LiveView, AFileAnotherProgramMakesAppearsAndTheCursorStaysOnItsEntry) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/C.TXT");
  open();
  typeMoveTo("C.TXT");
  elsewhere("echo new > c/SRC/B.TXT");
  again();
  // Entries count from 1 and ".." comes first: A.TXT is 2, B.TXT 3 and C.TXT 4. An index of 0
  // means not listed.
  EXPECT_EQ(indexOf(kWindow1, "B.TXT"), 3);
  EXPECT_EQ(underCursor(kWindow1), "C.TXT");
  EXPECT_TRUE(screenHas("B       .TXT")) << screenText();
  EXPECT_EQ(std::string(state().win(kWindow1).cursorFile.view()), "C:\\SRC\\C.TXT");
}

TEST_F(LiveView, WithoutTheSwitchTheWindowStaysAsItWasRead) {
  writeKdDef(FilesKdDef());
  makeFile("c/SRC/A.TXT");
  open();
  elsewhere("echo new > c/SRC/B.TXT");
  again();
  EXPECT_EQ(indexOf(kWindow1, "B.TXT"), 0);
}

TEST_F(LiveView, TheCursorEntryGoneTheCursorTakesTheNextOne) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/B.TXT");
  makeFile("c/SRC/C.TXT");
  open();
  typeMoveTo("B.TXT");
  elsewhere("rm c/SRC/B.TXT");
  again();
  EXPECT_EQ(indexOf(kWindow1, "B.TXT"), 0);
  // Row 2, where PlaceCursor puts the cursor for a name it can't find, would be A.TXT here, so
  // C.TXT shows that the next entry was really looked for.
  EXPECT_EQ(underCursor(kWindow1), "C.TXT");
}

TEST_F(LiveView, MarksOfEntriesStillThereStayAndTheOtherWindowKeepsItsOwn) {
  makeFile("c/SRC/A.TXT");
  makeFile("c/SRC/B.TXT");
  makeFile("c/SRC/C.TXT");
  makeFile("c/DST/X.TXT");
  open();
  type(key(scan::Right));
  type(key(scan::Down));
  type(key(scan::Space));  // X.TXT in window 2
  type(key(scan::Left));
  typeMark("A.TXT");
  typeMark("C.TXT");
  elsewhere("rm c/SRC/A.TXT && echo d > c/SRC/D.TXT");
  again();
  EXPECT_EQ(indexOf(kWindow1, "D.TXT"), 4);
  EXPECT_EQ(markedInListing(kWindow1), std::vector<std::string>{"C.TXT"});
  EXPECT_EQ(markedInListing(kWindow2), std::vector<std::string>{"X.TXT"});
  // A.TXT loses its mark with its file, and the mark of window 2, set first, still comes first.
  EXPECT_EQ(marks(), (std::vector<std::pair<int, std::string>>{{2, "X.TXT"}, {1, "C.TXT"}}));
}

TEST_F(LiveView, TheMaskAndTheTopRowStay) {
  makeFiles("c/SRC", 40);
  open();
  type(key(scan::PgDn));
  type(key(scan::PgDn));
  type(key(scan::Up), 3);  // off the last row, so the top row can stay
  again();
  int topBefore = top(kWindow1);
  std::string cursorBefore = underCursor(kWindow1);
  int rowBefore = cursorRow(kWindow1);
  ASSERT_GT(topBefore, 0);
  elsewhere("echo z > c/SRC/F0000.TXT && echo z > c/SRC/ZZZ.TXT");
  again();
  // The files start at F0001.TXT, so F0000.TXT sorts in right behind ".." and pushes the cursor's
  // entry down by one.
  EXPECT_EQ(indexOf(kWindow1, "F0000.TXT"), 2);
  EXPECT_EQ(top(kWindow1), topBefore);
  // One more entry above it: the cursor stays on its entry, a row lower.
  EXPECT_EQ(underCursor(kWindow1), cursorBefore);
  EXPECT_EQ(cursorRow(kWindow1), rowBefore + 1);

  writeKdDef(FilesKdDef("830 +\r\n024 P\r\n"));  // SET PATH MASK
  makeFile("c/SRC/M.DAT");
  open();
  typeKey('p');
  typeKeys("*.DAT\r");
  elsewhere("echo n > c/SRC/N.DAT && echo n > c/SRC/N.TXT");
  again();
  EXPECT_EQ(std::string(state().win(kWindow1).mask.view()), "*.DAT");
  EXPECT_NE(indexOf(kWindow1, "N.DAT"), 0);
  EXPECT_EQ(indexOf(kWindow1, "N.TXT"), 0);
}

TEST_F(LiveView, AFileThatGrowsShowsItsNewSize) {
  makeFile("c/SRC/LOG.TXT", "one line\n");
  open();
  elsewhere("printf 'more lines, and more\\n' >> c/SRC/LOG.TXT");
  again();
  EXPECT_EQ(entry(kWindow1, indexOf(kWindow1, "LOG.TXT")).size, 9 + 21);
}

TEST_F(LiveView, AGoneDirectoryFallsBackToItsNearestParent) {
  makeFile("c/SRC/SUB/DEEP/A.TXT");
  open("C:\\SRC\\SUB\\DEEP", "C:\\DST");
  elsewhere("rm -r c/SRC/SUB");
  again();
  // Two levels are gone, DEEP and SUB, so the first parent that can be entered is SRC.
  EXPECT_EQ(path(kWindow1), "C:\\SRC\\");
  EXPECT_TRUE(screenHas("The directory is gone: its nearest parent is shown.")) << screenText();
}

TEST_F(LiveView, TheOtherWindowIsReadAgainAndTheCurrentDirectoryStays) {
  makeFile("c/SRC/A.TXT");
  open();
  std::uint8_t drive = machine().dos.currentDrive();
  DosText before;
  machine().dos.currentDirectory(0, before);
  elsewhere("echo x > c/DST/NEW.TXT");
  again();
  EXPECT_NE(indexOf(kWindow2, "NEW.TXT"), 0);
  // Reading a directory makes it the current one, so reading window 2 again has to be followed by
  // a return to where DOS was.
  EXPECT_EQ(machine().dos.currentDrive(), drive);
  DosText after;
  machine().dos.currentDirectory(0, after);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace kd::files_test
