// The whole progress of a long copy, move or removal on the message
// area's last row: totals from a count made first, files done of them
// (failed and skipped ones too), bytes, the rate and the time left.
#include "commands/files/operation_progress.h"

#include <chrono>
#include <set>
#include <thread>

#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class Progress : public FilesScenario {
 protected:
  // Each look at the abort keys (after every file and block, and while
  // counting) takes a while, so the operation runs long enough to
  // show its progress; the progress row is read at each.
  void slowly(std::chrono::microseconds each, int stopAfterCounting = -1) {
    shiftPollHook = [this, each, stopAfterCounting]() -> std::uint8_t {
      // The count looks at the keys every 64 entries, the operation at
      // every file: each look of the count takes longer.
      bool counting = blank(2) && blank(3);  // no line of the operation yet
      std::this_thread::sleep_for(counting ? each * 64 : each);
      std::string row = rowText(4);
      seen.insert(row.substr(1, 20));
      if (row.find(" left") != std::string::npos) timeLeftSeen = true;
      if (machine().title().find('%') != std::string::npos) percentTitle = true;
      if (row.find("Counting: ") != std::string::npos) ++countingLooks;
      return stopAfterCounting >= 0 && countingLooks > stopAfterCounting ? shift::Ctrl | shift::Alt : 0;
    };
  }
  bool blank(int row) {
    std::string text = rowText(row);
    return text.substr(1, text.size() - 2).find_first_not_of(' ') == std::string::npos;
  }
  std::set<std::string> seen;
  bool timeLeftSeen = false;
  bool percentTitle = false;  // the terminal's title told the percentage
  int countingLooks = 0;
};

TEST_F(Progress, ACopyOf2000FilesEndsAtItsTotalAndToldTheTimeLeft) {
  makeFiles("c/SRC/TREE", 2000);
  makeFile("c/SRC/TREE/BIG.DAT", std::string(1 << 20, 'b'));
  open();
  typeMark("TREE");
  typeKey('c');
  slowly(std::chrono::microseconds(500));
  again();
  EXPECT_TRUE(exists("c/DST/TREE/F2000.TXT"));
  EXPECT_NE(rowText(4).find("2,001 of 2,001 files, 1.0 MB of 1.0 MB"), std::string::npos) << screenText();
  EXPECT_TRUE(timeLeftSeen);
  EXPECT_TRUE(percentTitle);
  EXPECT_EQ(machine().title(), "kd: " + host("c/SRC"));  // the window's directory again, after it
  EXPECT_GT(countingLooks, 0) << "a count of more than half a second shows its own progress";
  // On the way the count went up; it never passed the total.
  bool between = false;
  for (const std::string& row : seen)
    between |= row.find(" of 2,001 files") != std::string::npos && row.find("2,001 of") == std::string::npos;
  EXPECT_TRUE(between);
  EXPECT_TRUE(screenHas("finished....")) << screenText();
}

TEST_F(Progress, FailedAndSkippedFilesCountAsDone) {
  makeFiles("c/SRC/TREE", 300);
  makeFiles("c/DST/TREE", 150);  // there already, and as new: option 1 skips them
  open();
  typeMark("TREE");
  typeKey('c');
  slowly(std::chrono::milliseconds(3));
  again();
  EXPECT_NE(rowText(4).find("300 of 300 files"), std::string::npos) << screenText();
  // On the way, past the 150 files copied: the skipped ones counted.
  int most = 0;
  for (const std::string& row : seen)
    if (row.find(" of 300 files") != std::string::npos && row.find("300 of") == std::string::npos)
      most = std::max(most, std::atoi(row.c_str()));
  EXPECT_GT(most, 150);
}

TEST_F(Progress, AQuickCopyShowsNoProgressRow) {
  makeFile("c/SRC/A.TXT", "a");
  open();
  typeMoveTo("A.TXT");
  typeKey('c');
  again();
  EXPECT_TRUE(screenHas("copy C:\\SRC\\A.TXT ---> C:\\DST\\A.TXT ....")) << screenText();
  EXPECT_EQ(rowText(4).find(" of "), std::string::npos);
}

TEST_F(Progress, TheAbortKeysStopTheCountAndNothingIsCopied) {
  makeFiles("c/SRC/TREE", 2000);
  open();
  typeMark("TREE");
  typeKey('c');
  slowly(std::chrono::microseconds(500), 2);
  again();
  EXPECT_GT(countingLooks, 0);
  EXPECT_FALSE(exists("c/DST/TREE/F0001.TXT"));
}

TEST_F(Progress, ARemovalShowsFilesDoneOfTotal) {
  makeFiles("c/SRC/TREE", 400);
  makeFiles("c/SRC/TREE/SUB", 100);
  open();
  typeMark("TREE");
  typeKey('d');
  slowly(std::chrono::milliseconds(2));
  again();
  EXPECT_FALSE(exists("c/SRC/TREE"));
  EXPECT_NE(rowText(4).find("500 of 500 files"), std::string::npos) << screenText();
  EXPECT_EQ(rowText(4).find(" MB"), std::string::npos);  // files alone
}

}  // namespace
}  // namespace kd::files_test
