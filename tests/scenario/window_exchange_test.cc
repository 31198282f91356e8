// EXCANGE WINDOW and COPY WINDOW.
#include "commands/window_exchange.h"

#include "model/accessors.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

const Keystroke Exchange = letter('x'), CopyWin = letter('o'), Mark = key(scan::Space, ' ');

// Window 1's directory gives a listing long enough to scroll and window 2's a short one, so a swap
// that leaves scroll position, cursor or marks behind shows up as a difference between the two.
class Windows : public Scenario {
 protected:
  Windows() {
    // Thirty files, INNER and the parent entry make the 32 entries that the scroll figures below
    // rest on.
    makeFiles("c/LEFT", 30, "L");
    makeFiles("c/RIGHT", 5, "R");
    makeDir("c/LEFT/INNER");
    startIn("c/LEFT");
  }
  // Window 1 on C:\LEFT\ scrolled and marked, window 2 on C:\RIGHT\.
  void prepare() {
    // The first run creates the state that the next lines edit, and the following run loads window
    // 2 from it. The keys are only queued here, so the caller must call run() before they take
    // effect.
    run();
    state().win(kWindow2).path = "C:\\RIGHT\\";
    state().win(kWindow2).cursorFile = "C:\\RIGHT\\.";
    type(key(scan::Down), 20);
    // Each Mark also moves the cursor down one entry, so pressing it twice marks two neighbours
    // instead of the same entry twice.
    type({Mark, Mark});
  }
  // Index 0 holds screen row 1, hence the r - 1 in the comparisons.
  std::vector<std::vector<std::uint8_t>> attrs() {
    std::vector<std::vector<std::uint8_t>> a;
    for (int r = 1; r <= 25; ++r) a.push_back(rowAttrs(r));
    return a;
  }
};

TEST_F(Windows, ExchangeTwiceByKeysGivesBackTheSameScreen) {
  prepare();
  run();
  // The exchanges below happen in a resumed run, so the screen they are compared with must come
  // from a resumed run too.
  run();  // resumed, no keys: the reference screen
  std::vector<std::string> text;
  for (int r = 1; r <= 25; ++r) text.push_back(rowText(r));
  auto colours = attrs();
  int top1 = top(kWindow1), row1 = cursorRow(kWindow1), top2 = top(kWindow2), row2 = cursorRow(kWindow2);
  type({Exchange, Exchange});
  run();
  EXPECT_EQ(top(kWindow1), top1);
  EXPECT_EQ(cursorRow(kWindow1), row1);
  EXPECT_EQ(top(kWindow2), top2);
  EXPECT_EQ(cursorRow(kWindow2), row2);
  // Row 24 holds the free space of the disk, which other programs change.
  auto after = attrs();
  for (int r = 1; r <= 23; ++r) {
    EXPECT_EQ(rowText(r), text[r - 1]) << "row " << r;
    EXPECT_EQ(after[r - 1], colours[r - 1]) << "row " << r;
  }
}

TEST_F(Windows, ExchangeTwiceInOneRunRestoresScreenAndMarks) {
  prepare();
  run();  // the marks made in this run stay in memory
  auto marks = markedInListing(kWindow1);
  ASSERT_EQ(marks.size(), 2u);
  std::string screen = screenText();
  auto colours = attrs();
  // Exchange twice by hand on the live filer.
  ExchangeWindow(filer());
  EXPECT_EQ(path(kWindow1), "C:\\RIGHT\\");
  EXPECT_EQ(path(kWindow2), "C:\\LEFT\\");
  // Marks travel with the listing: the same two names are now found in the other window.
  EXPECT_EQ(markedInListing(kWindow2), marks);
  ExchangeWindow(filer());
  EXPECT_EQ(markedInListing(kWindow1), marks);
  EXPECT_EQ(path(kWindow1), "C:\\LEFT\\");
  EXPECT_EQ(screenText(), screen);
  EXPECT_EQ(attrs(), colours);
}

TEST_F(Windows, AfterExchangeTheCurrentWindowShowsTheOtherListing) {
  prepare();
  type(Exchange);
  run();
  // The listings change places but the focus does not: window 1 is still current and now shows
  // C:\RIGHT\.
  EXPECT_EQ(state().currentWindow, 1);
  EXPECT_EQ(path(kWindow1), "C:\\RIGHT\\");
  EXPECT_EQ(path(kWindow2), "C:\\LEFT\\");
  EXPECT_EQ(top(kWindow2), 8);  // 20 downs and two marks from row 2 of 32 entries
  EXPECT_EQ(cursorRow(kWindow2), 16);
  EXPECT_EQ(cursorRow(kWindow1), 2);
  EXPECT_EQ(markedInListing(kWindow2).size(), 2u);
  // Row 6 carries both window headings, window 1 in the first 40 columns and window 2 in the rest.
  EXPECT_NE(rowText(6).substr(0, 40).find("C:\\RIGHT\\*.*"), std::string::npos);
  EXPECT_NE(rowText(6).substr(40).find("C:\\LEFT\\*.*"), std::string::npos);
}

// Masks of their own and cursors off their first entries go with the
// windows' listings.
TEST_F(Windows, ExchangeSwapsMasksAndCursorEntries) {
  run();
  state().win(kWindow1).mask = "L00*.TXT";
  state().win(kWindow2).path = "C:\\RIGHT\\";
  state().win(kWindow2).mask = "R*.TXT";
  state().win(kWindow2).cursorFile = "C:\\RIGHT\\R0003.TXT";
  type(key(scan::Down), 5);
  run();
  // The cursor row counts from the top of the window, so the scroll offset is added to get the
  // entry: top 8 and row 16 give entry 24.
  auto cursorEntry = [&](Window w) { return entryName(w, top(w) + cursorRow(w)); };
  std::string left = cursorEntry(kWindow1), right = cursorEntry(kWindow2);
  // Both cursors must stand on distinctive entries beforehand, or the swap checks below would
  // prove little.
  ASSERT_EQ(right, "R0003.TXT");
  ASSERT_NE(left, "..");
  type(Exchange);
  run();
  EXPECT_EQ(path(kWindow1), "C:\\RIGHT\\");
  EXPECT_EQ(state().win(kWindow1).mask.str(), "R*.TXT");
  EXPECT_EQ(state().win(kWindow2).mask.str(), "L00*.TXT");
  // Only files matching the mask are counted: neither INNER nor the parent entry adds to the 5 and
  // 30.
  EXPECT_EQ(listing(kWindow1).count, 5);
  EXPECT_EQ(listing(kWindow2).count, 30);
  EXPECT_EQ(cursorEntry(kWindow1), right);
  EXPECT_EQ(cursorEntry(kWindow2), left);
  EXPECT_NE(rowText(6).substr(0, 40).find("C:\\RIGHT\\R*.TXT"), std::string::npos);
  EXPECT_NE(rowText(6).substr(40).find("C:\\LEFT\\L00*.TXT"), std::string::npos);
}

TEST_F(Windows, ExchangeAndMarksWorkWithTheListingInExpandedMemory) {
  // Set before prepare(), whose first run already starts the machine.
  options.emsPages = 6;
  prepare();
  type(Exchange);
  run();
  // Without this check the test could pass with the listing in ordinary memory.
  ASSERT_TRUE(filer().storage.emsInUse);
  EXPECT_EQ(path(kWindow1), "C:\\RIGHT\\");
  EXPECT_EQ(markedInListing(kWindow2).size(), 2u);
  EXPECT_EQ(MarkedNames(filer().marks, filer().machine.memory).size(), 2u);
}

TEST_F(Windows, CopyWindowOntoTheParentPutsTheCursorOnTheDirectoryLeft) {
  makeFile("c/LEFT/INNER/X.TXT");
  startIn("c/LEFT/INNER");
  run();
  state().win(kWindow2).path = "C:\\LEFT\\";
  type(CopyWin);
  run();
  EXPECT_EQ(path(kWindow1), "C:\\LEFT\\");
  // The cursor goes to the directory window 1 has just left, found by name in the parent's
  // listing.
  EXPECT_EQ(entryName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), "INNER");
  EXPECT_EQ(state().win(kWindow1).mask.str(), "*.*");
}

// Copying brings over the other window's path, while window 1 goes on filtering with its own mask.
TEST_F(Windows, CopyWindowKeepsTheMask) {
  run();
  state().win(kWindow1).mask = "*.TXT";
  state().win(kWindow2).path = "C:\\RIGHT\\";
  type(CopyWin);
  run();
  EXPECT_EQ(path(kWindow1), "C:\\RIGHT\\");
  EXPECT_EQ(state().win(kWindow1).mask.str(), "*.TXT");
}

TEST_F(Windows, CopyWindowFromARootLandsOnRowTwo) {
  startIn("c");
  run();
  state().win(kWindow2).path = "C:\\RIGHT\\";
  type(CopyWin);
  run();
  EXPECT_EQ(path(kWindow1), "C:\\RIGHT\\");
  EXPECT_EQ(top(kWindow1), 0);
  EXPECT_EQ(cursorRow(kWindow1), 2);
}

}  // namespace
}  // namespace kd::scenario
