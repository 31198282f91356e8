// The first session of a real user: bash sources the shell function, starts
// kd through r with the shipped KD.DEF, moves and pages, enters a directory
// with Enter and leaves it with PARENT DIR., marks three files, exchanges the
// windows, changes to drive H:, sets the exit path there and quits; the
// shell is then in that directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/window_list.h"
#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

// The column of the mark character in each window.
constexpr int kMarkColumn[2] = {1, 41};

int marksIn(const Screen& s, int window) {
  int n = 0;
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (s.at(r, kMarkColumn[window - 1]).text == "*") ++n;
  return n;
}

// The path line of a window (row 5) starts with the path.
bool pathLineShows(const Screen& s, int window, std::string_view path) {
  std::string row = s.row(5);
  std::size_t half = row.find("╗╔");
  std::string line = window == 1 ? row.substr(0, half) : row.substr(half == std::string::npos ? 0 : half);
  return line.find(path) != std::string::npos;
}

struct Session {
  TempDir root;  // c/ is drive C:, home/ is drive H:
  Session() {
    fs::create_directories(root / "c/work/docs");
    fs::create_directories(root / "home/notes");
    for (int i = 1; i <= 40; ++i) std::ofstream(root / ("c/work/file" + std::to_string(i) + ".txt")) << i;
    std::ofstream(root / "c/work/docs/guide.txt") << "guide";
  }
  PtyOptions options(const std::string& kdArguments = "") {
    fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    std::string script = "source '" + (source / "shell/kd.bash").string() + "'; kd " + kdArguments +
                         "; echo \"rc=$? now in $PWD.\"";
    PtyOptions o;
    o.argv = {"bash", "--norc", "--noprofile", "-c", script};
    o.cwd = root / "c/work";
    o.env = {{"KD_R", bin("r")},
             {"ZORVA_DRIVES", "C=" + (root / "c") + ",H=" + (root / "home")},
             {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT"};  // the shipped KD.DEF beside kd
    return o;
  }
};

TEST(UserSession, MovesEntersMarksExchangesChangesDriveAndQuitsIntoTheExitPath) {
  Session run;
  PtySession s(run.options());
  auto shown = [&](auto pred, const char* what) {
    EXPECT_TRUE(s.waitFor(pred)) << what << "\n" << s.screen().text();
  };
  ASSERT_TRUE(s.waitForText("the Zorva's Filer")) << s.screen().text();
  shown([](const Screen& sc) { return pathLineShows(sc, 1, "work"); }, "start in C:\\work");

  // Move down, page down until the last entries show, and back up.
  ASSERT_TRUE(moveCursorTo(s, "file1.txt ")) << s.screen().text();
  // PgDn first takes the cursor to the foot of the page, then pages.
  for (int i = 0; i < 4 && rowOf(s.screen(), "file9.txt ") < 0; ++i) {
    s.type(kPageDown);
    s.waitSettled(100);
  }
  shown([](const Screen& sc) { return rowOf(sc, "file9.txt ") >= 0; }, "the last page");
  for (int i = 0; i < 4 && rowOf(s.screen(), "[ parent  ]") < 0; ++i) {
    s.type(kPageUp);
    s.waitSettled(100);
  }
  shown([](const Screen& sc) { return rowOf(sc, "[ parent  ]") >= 0; }, "the first page");

  // Into DOCS with Enter, and back with PARENT DIR.: the cursor is on DOCS.
  ASSERT_TRUE(moveCursorTo(s, "docs ")) << s.screen().text();
  s.type(kEnter);
  shown([](const Screen& sc) { return pathLineShows(sc, 1, "docs"); }, "inside DOCS");
  shown([](const Screen& sc) { return sc.contains("guide.txt"); }, "the listing of DOCS");
  s.type(kBackspace);  // PARENT DIR.
  shown([](const Screen& sc) { return pathLineShows(sc, 1, "work/*.*"); }, "back in WORK");
  shown([](const Screen& sc) { return cursorBarRow(sc) == rowOf(sc, "docs "); }, "the cursor on DOCS");

  // MARK FILES three times from FILE1 on.
  ASSERT_TRUE(moveCursorTo(s, "file1.txt ")) << s.screen().text();
  s.type("   ");
  shown([](const Screen& sc) { return marksIn(sc, 1) == 3; }, "three marks in window 1");

  s.type("w");  // EXCANGE WINDOW
  shown([](const Screen& sc) { return marksIn(sc, 2) == 3 && marksIn(sc, 1) == 0; }, "the marks in window 2");

  s.type("l");  // CHANGE DRIVE
  shown([](const Screen& sc) { return sc.contains("Enter drive name : "); }, "the drive prompt");
  s.type("h");
  shown([](const Screen& sc) { return sc.contains("Succeed in changing drive..."); }, "drive H:");
  shown([](const Screen& sc) { return sc.contains("notes "); }, "the listing of H:");

  s.type("J");  // SET EXIT-PATH
  s.type("q");  // QUIT
  ASSERT_TRUE(s.waitForText("rc=0 now in " + run.root / "home" + ".")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
}

// Shift+Down and Shift+Up tapped once, as an xterm sends them (no key
// releases): one line each, and the cursor stays there.
TEST(UserSession, AShiftArrowTappedOnceMovesOneLine) {
  Session run;
  PtySession s(run.options());
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return cursorBarRow(sc) == kFirstListRow + 1; }))
      << s.screen().text();
  const struct {
    std::string_view bytes;
    int row;
  } taps[] = {
      {"\x1b[1;2B", kFirstListRow + 2}, {"\x1b[1;2B", kFirstListRow + 3}, {"\x1b[1;2A", kFirstListRow + 2}};
  for (const auto& tap : taps) {
    s.type(tap.bytes);
    EXPECT_TRUE(s.waitFor([&](const Screen& sc) { return cursorBarRow(sc) == tap.row; }))
        << s.screen().text();
    s.waitSettled(300);
    EXPECT_EQ(cursorBarRow(s.screen()), tap.row);
  }
  s.type("q");
  ASSERT_TRUE(s.waitForText("rc=0")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
}

// Arguments of the shell function are window paths on the first start.
TEST(UserSession, TheShellFunctionOpensItsArgumentsInTheWindows) {
  Session run;
  PtySession s(run.options("docs '" + run.root / "home/notes" + "'"));
  EXPECT_TRUE(s.waitFor([](const Screen& sc) {
    return pathLineShows(sc, 1, "work/docs/") && pathLineShows(sc, 2, "H:/notes/");
  })) << s.screen().text();
  s.type("q");
  ASSERT_TRUE(s.waitForText("rc=0 now in " + run.root / "c/work" + ".")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace kd::test
