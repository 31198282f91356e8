// The marking commands and the mark list: what is marked, and in which
// order the names enter the MarkList.
#include "commands/marking.h"

#include "model/accessors.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// These keys work through the bindings of kBasicKdDef. Marking backward is the same Space with the
// left Shift held.
const Keystroke Up = key(scan::Up), Down = key(scan::Down), Mark = key(scan::Space, ' '),
                MarkBack = key(scan::Space, ' ', shift::LeftShift), MarkAll = letter('a'),
                Reverse = letter('r');

// A sorted subdirectory: "..", the directory SUB, then A.TXT, B.TXT, C.TXT.
// The cursor starts on row 2, entry 2 (SUB).
class Marking : public Scenario {
 protected:
  Marking() {
    makeDir("c/D/SUB");
    // Made out of order, so that A, B, C in the listing comes from the sort and not from the order
    // of creation.
    for (const char* n : {"c/D/C.TXT", "c/D/A.TXT", "c/D/B.TXT"}) makeFile(n, "x");
    startIn("c/D");
    settings("");
  }
  // Writes the whole definition anew with the sort line kept, so a test that calls it again
  // changes only what extra adds.
  void settings(const std::string& extra) { writeKdDef(std::string(kBasicKdDef) + "802 +\r\n" + extra); }
  // Gives the list's nodes in their order as "window:name", such as "1:A.TXT". A mark is held
  // twice, as a byte in the entry and as a node here; markedInListing reads the bytes, so many
  // tests check both.
  std::vector<std::string> markList() {
    std::vector<std::string> out;
    for (auto& [w, name] : MarkedNames(filer().marks, filer().machine.memory))
      out.push_back(std::to_string(w.number()) + ":" + name.str());
    return out;
  }
  using Names = std::vector<std::string>;
};

// Pins the entry numbers on which the key sequences and the direct calls of the other tests rely.
TEST_F(Marking, TheListingIsWhatTheTestsExpect) {
  run();
  ASSERT_EQ(listing(kWindow1).count, 5);
  EXPECT_EQ(entryName(kWindow1, 1), "..");
  EXPECT_EQ(entryName(kWindow1, 2), "SUB");
  EXPECT_EQ(entryName(kWindow1, 3), "A.TXT");
  EXPECT_EQ(entryName(kWindow1, 5), "C.TXT");
  EXPECT_EQ(cursorRow(kWindow1), 2);
}

TEST_F(Marking, MarkFilesTogglesAndStepsDown) {
  type({Down, Mark});
  run();
  EXPECT_EQ(markedInListing(kWindow1), (Names{"A.TXT"}));
  // Down goes from entry 2 to A.TXT at 3, and marking steps on to 4.
  EXPECT_EQ(cursorRow(kWindow1), 4);
  EXPECT_EQ(markList(), (Names{"1:A.TXT"}));
  EXPECT_EQ(rowText(9)[1], '*');  // A.TXT's line shows the mark
}

TEST_F(Marking, MarkFilesOnTheLastEntryMarksItAndStays) {
  type({Down, Down, Down, Mark});
  run();
  EXPECT_EQ(markedInListing(kWindow1), (Names{"C.TXT"}));
  EXPECT_EQ(cursorRow(kWindow1), 5);
}

TEST_F(Marking, MarkBackwardUndoesTheMarkJustMade) {
  // The first mark leaves the cursor on row 4; marking backward steps up to 3 before it toggles,
  // so it meets A.TXT again.
  type({Down, Mark, MarkBack});
  run();
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_TRUE(markList().empty());
  EXPECT_EQ(cursorRow(kWindow1), 3);
}

TEST_F(Marking, TheMarkListKeepsTheOrderOfMarking) {
  type({Down, Down, Mark, Up, Up, Mark, Down, Mark});  // B, then A, then C
  run();
  EXPECT_EQ(markList(), (Names{"1:B.TXT", "1:A.TXT", "1:C.TXT"}));
}

TEST_F(Marking, MarkAllMarksInListingOrderAndSkipsTheParent) {
  type(MarkAll);
  run();
  EXPECT_EQ(markList(), (Names{"1:SUB", "1:A.TXT", "1:B.TXT", "1:C.TXT"}));
  EXPECT_EQ(markedInListing(kWindow1), (Names{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
}

TEST_F(Marking, MarkAllWithAnyMarkClearsTheWindow) {
  // A single mark is enough to turn MarkAll into a clear; it doesn't complete the selection.
  type({Down, Mark, MarkAll});
  run();
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_TRUE(markList().empty());
}

TEST_F(Marking, MarkAllWithOnlyTheParentMarkedUnmarksIt) {
  // The parent can be marked by hand, and that mark counts: had it not, MarkAll would have marked
  // the four other entries.
  type({Up, Mark, MarkAll});
  run();
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_TRUE(markList().empty());
}

TEST_F(Marking, ReverseTogglesMarkableEntriesOnly) {
  type({Down, Mark, Reverse});  // A marked, then reversed
  run();
  EXPECT_EQ(markedInListing(kWindow1), (Names{"SUB", "B.TXT", "C.TXT"}));
  EXPECT_EQ(markList(), (Names{"1:SUB", "1:B.TXT", "1:C.TXT"}));
}

TEST_F(Marking, ReverseWithoutMarkDirectoriesLeavesDirectories) {
  settings("822 -\r\n");
  // The cursor starts on SUB. If Reverse touched directories, SUB would lose its mark here.
  type({Mark, Reverse});  // SUB marked by hand stays marked
  run();
  EXPECT_EQ(markedInListing(kWindow1), (Names{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
}

TEST_F(Marking, ReverseNeverMarksTheParentOrTheOwnEntry) {
  // The switch puts the directory's own entry "*.*" first, so there are two entries that Reverse
  // must pass over.
  settings("827 +\r\n");
  type(Reverse);
  run();
  EXPECT_EQ(entryName(kWindow1, 1), "*.*");
  EXPECT_EQ(markedInListing(kWindow1), (Names{"SUB", "A.TXT", "B.TXT", "C.TXT"}));
}

TEST_F(Marking, MarkFilesClicksOnceForItsOwnKey) {
  settings("800 +\r\n");
  type(Mark);
  run();
  EXPECT_EQ(beeps(), 1);
}

TEST_F(Marking, AnEmptyWindowOnlyRedraws) {
  makeDir("c/EMPTY");
  startIn("c/EMPTY");
  type({MarkAll, Reverse});
  run();
  EXPECT_TRUE(markList().empty());
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Marking, ClearingOneWindowEmptiesTheWholeList) {
  run();
  MarkEntry(filer().marking(), kWindow1, 3);
  MarkEntry(filer().marking(), kWindow2, 4);
  // Clearing window 1 drops the nodes of both windows but resets only its own bytes, so afterwards
  // a set byte in window 2 has no node behind it.
  ClearMarks(filer().marking(), kWindow1);
  EXPECT_TRUE(markList().empty());
  EXPECT_TRUE(MarkListEmpty(filer().marks));
  EXPECT_EQ(entry(kWindow1, 3).mark, 0);
  EXPECT_EQ(entry(kWindow2, 4).mark, 1);  // only window 1's bytes are cleared
}

TEST_F(Marking, UnmarkWithoutANodeOnlyClearsTheByte) {
  run();
  MarkEntry(filer().marking(), kWindow1, 3);
  entry(kWindow1, 4).mark = 1;  // a byte without a node
  // Finding no node for the entry must not disturb the others: A.TXT stays in the list.
  UnmarkEntry(filer().marking(), kWindow1, 4);
  EXPECT_EQ(entry(kWindow1, 4).mark, 0);
  EXPECT_EQ(markList(), (Names{"1:A.TXT"}));
}

TEST_F(Marking, TakeFirstMarkGivesNamesInMarkingOrder) {
  run();
  MarkEntry(filer().marking(), kWindow1, 5);
  MarkEntry(filer().marking(), kWindow2, 3);
  EXPECT_EQ(TakeFirstMark(filer().marking()).str(), "C.TXT");
  EXPECT_EQ(TakeFirstMark(filer().marking()).str(), "A.TXT");
  // An empty list gives an empty name, which a caller can take as the end.
  EXPECT_EQ(TakeFirstMark(filer().marking()).str(), "");
  MarkEntry(filer().marking(), kWindow1, 4);  // the emptied list takes nodes again
  EXPECT_EQ(markList(), (Names{"1:B.TXT"}));
}

TEST_F(Marking, RemovingTheTailKeepsAppendingRight) {
  run();
  MarkEntry(filer().marking(), kWindow1, 3);
  MarkEntry(filer().marking(), kWindow1, 4);
  // Takes out the last node. If the list still held B.TXT as its end, C.TXT would be linked behind
  // a removed node and be missing from the result.
  UnmarkEntry(filer().marking(), kWindow1, 4);
  MarkEntry(filer().marking(), kWindow1, 5);
  EXPECT_EQ(markList(), (Names{"1:A.TXT", "1:C.TXT"}));
}

// The cursor stays on its entry when that is kept, else goes to row 2.
TEST_F(Marking, KeepMarkedOnlyShortensTheListingAndKeepsTheCursorEntry) {
  struct Case {
    std::vector<Keystroke> keys;
    std::string cursorBefore, cursorAfter;
  };
  const Case cases[] = {
      {{Down, Mark, Down, Mark}, "C.TXT", "C.TXT"},            // A and C; on C
      {{Down, Mark, Down, Down, Mark, Up}, "B.TXT", "C.TXT"},  // A and C; on B, which goes
  };
  for (const Case& c : cases) {
    // Without this the second case would start from the cursor and marks the first one left.
    forgetState();
    for (Keystroke k : c.keys) type(k);
    run();
    ASSERT_EQ(entryName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), c.cursorBefore);
    KeepMarkedOnly(filer().cursorView(), filer().marks, kWindow1);
    ASSERT_EQ(listing(kWindow1).count, 2);
    EXPECT_EQ(entryName(kWindow1, 1), "A.TXT");
    EXPECT_EQ(entryName(kWindow1, 2), "C.TXT");
    EXPECT_EQ(entryName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), c.cursorAfter);
  }
}

// Under a mask of its own the window marks what the mask lets in.
TEST_F(Marking, MarkAllAndReverseUnderAMaskOfTheWindow) {
  run();
  // The next run starts from this state: the mask lets in the three files but neither ".." nor
  // SUB, and cursorFile puts the cursor on B.TXT.
  state().win(kWindow1).mask = "?.TXT";
  state().win(kWindow1).cursorFile = "C:\\D\\B.TXT";
  type({Mark, Reverse, Up});  // B, and the cursor steps to C; then A and C
  run();
  ASSERT_EQ(state().win(kWindow1).mask.str(), "?.TXT");
  EXPECT_EQ(listing(kWindow1).count, 3);
  EXPECT_EQ(markList(), (Names{"1:A.TXT", "1:C.TXT"}));
  EXPECT_EQ(markedInListing(kWindow1), (Names{"A.TXT", "C.TXT"}));
  EXPECT_EQ(entryName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), "B.TXT");
}

TEST_F(Marking, KeepMarkedOnlyWithoutMarksChangesNothing) {
  run();
  // With no marks the filter would leave nothing to list, so it has to keep all five entries.
  KeepMarkedOnly(filer().cursorView(), filer().marks, kWindow1);
  EXPECT_EQ(listing(kWindow1).count, 5);
}

}  // namespace
}  // namespace kd::scenario
