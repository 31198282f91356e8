// The first frame of kd started through r, on an 80 x 25 and a 100 x 37
// terminal: the title box with the ticking clock and two framed windows on
// the start directory with their status lines. Also what happens to it when
// the terminal changes size, is too small, or the filer is killed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

struct Tree {
  TempDir root;  // c/ is drive C:
  Tree() {
    fs::create_directories(root / "c/work/docs");
    for (int i = 1; i <= 12; ++i) std::ofstream(root / ("c/work/note" + std::to_string(i) + ".txt")) << i;
  }
  PtyOptions options(int rows, int columns) {
    PtyOptions o;
    o.argv = {bin("r"), bin("kd")};
    o.cwd = root / "c/work";
    o.rows = rows;
    o.columns = columns;
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT", "ZORVA_EMS"};
    return o;
  }
};

// Both window frames start on row 6 (0-based 5), window 2 at column C/2;
// both status lines sit on the frame's bottom row R - 1.
bool FrameDrawn(const Screen& s) {
  int half = s.columns / 2, bottom = s.rows - 2;
  std::string status = s.row(bottom);
  std::size_t firstFree = status.find("free");
  return s.at(5, 0).text == "╔" && s.at(5, half).text == "╔" && s.at(5, s.columns - 1).text == "╗" &&
         status.find("files(") != std::string::npos && firstFree != std::string::npos &&
         status.find("files(", firstFree) != std::string::npos;
}

std::string ClockText(const Screen& s) {
  std::string title = s.row(0);
  std::size_t at = title.find('(');
  return at == std::string::npos ? "" : title.substr(at - 6, 19);
}

class FirstFrame : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FirstFrame, TitleClockWindowsAndStatusLines) {
  auto [rows, columns] = GetParam();
  Tree tree;
  PtySession s(tree.options(rows, columns));
  ASSERT_TRUE(s.waitForText("the Zorva's Filer Version 2.57x")) << s.screen().text();
  // A frame may reach the terminal in more than one write, and the clock
  // comes with the first wait for a key: wait for all of it before looking.
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return FrameDrawn(sc) && sc.contains("note1.txt") && sc.contains("12files(") && !ClockText(sc).empty();
  })) << s.screen().text();
  Screen first = s.screen();
  EXPECT_TRUE(first.altScreen);
  EXPECT_TRUE(first.contains("[ parent  ]"));
  EXPECT_TRUE(first.contains("docs"));
  EXPECT_TRUE(first.contains("note1.txt"));
  EXPECT_TRUE(first.contains("12files("));
  EXPECT_EQ(first.at(rows - 2, 0).text, "1");  // status line from column 1 of the frame row
  // The clock ticks: its text changes within a few seconds.
  std::string clock = ClockText(first);
  ASSERT_FALSE(clock.empty()) << first.row(0);
  EXPECT_TRUE(s.waitFor([&](const Screen& sc) { return ClockText(sc) != clock; })) << clock;
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_FALSE(s.screen().altScreen);
}

INSTANTIATE_TEST_SUITE_P(E2E, FirstFrame, ::testing::Values(std::pair{25, 80}, std::pair{37, 100}),
                         [](const auto& info) {
                           return std::to_string(info.param.second) + "x" + std::to_string(info.param.first);
                         });

TEST(FirstFrameE2E, AResizedTerminalIsDrawnAgain) {
  Tree tree;
  PtySession s(tree.options(25, 80));
  ASSERT_TRUE(s.waitFor(FrameDrawn)) << s.screen().text();
  s.resize(37, 100);
  EXPECT_TRUE(s.waitFor([](const Screen& sc) { return sc.rows == 37 && FrameDrawn(sc); }))
      << s.screen().text();
  s.resize(25, 80);
  EXPECT_TRUE(s.waitFor([](const Screen& sc) { return sc.rows == 25 && FrameDrawn(sc); }))
      << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

TEST(FirstFrameE2E, ATerminalTooSmallEndsWithAMessage) {
  Tree tree;
  PtySession s(tree.options(20, 70));
  EXPECT_EQ(s.waitExit(), 6);
  EXPECT_TRUE(s.screen().text().find("The terminal is too small for the filer") != std::string::npos)
      << s.screen().text();
  EXPECT_FALSE(s.screen().altScreen);
}

// A SIGTERM that reaches r at any moment of the start, even while the filer
// is starting and r does not yet know it, ends both.
TEST(FirstFrameE2E, SigtermDuringTheStartEndsRAndTheFiler) {
  Tree tree;
  for (int i = 0; i < 10; ++i) {
    PtySession s(tree.options(25, 80));
    if (i % 2) s.waitForText("Zorva");  // sometimes a little later
    s.sendSignal(SIGTERM);
    ASSERT_TRUE(s.waitExit().has_value()) << "round " << i << "\n" << s.screen().text();
  }
}

TEST(FirstFrameE2E, SigtermLeavesTheTerminalAsItWas) {
  Tree tree;
  PtySession s(tree.options(25, 80));
  ASSERT_TRUE(s.waitFor(FrameDrawn)) << s.screen().text();
  s.sendSignal(SIGTERM);
  ASSERT_TRUE(s.waitExit().has_value());
  Screen after = s.screen();
  EXPECT_FALSE(after.altScreen);
  EXPECT_TRUE(after.cursorVisible);
}

}  // namespace
}  // namespace kd::test
