// A session of file work through r with the shipped KD.DEF and its
// automatic file information: a marked tree is copied to the other window,
// the copy renamed, the original moved across and the renamed copy
// deleted, each with the keys a user presses, then QUIT.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kLeft = "\x1b[D", kRight = "\x1b[C",
                           kDel = "\x1b[3~";
constexpr int kFirstListRow = 6, kLastListRow = 22;

std::string half(const Screen& s, int r, int window) {
  std::string row = s.row(r);
  // Box characters are several bytes: split at the frames between the windows.
  std::size_t mid = row.find("║║");
  if (mid == std::string::npos) return window == 1 ? row : std::string();
  return window == 1 ? row.substr(0, mid) : row.substr(mid);
}

int rowOf(const Screen& s, int window, std::string_view name) {
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (half(s, r, window).find(name) != std::string::npos) return r;
  return -1;
}

int cursorBarRow(const Screen& s, int window) {
  int col = window == 1 ? 2 : 42;
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (s.at(r, col).bg != kDefaultColor && s.at(r, col).bg != 0) return r;
  return -1;
}

bool moveCursorTo(PtySession& s, int window, std::string_view name) {
  for (int step = 0; step < 40; ++step) {
    Screen now = s.screen();
    int bar = cursorBarRow(now, window), target = rowOf(now, window, name);
    if (bar < 0 || target < 0) return false;
    if (bar == target) return true;
    s.type(target > bar ? kDown : kUp);
    if (!s.waitFor([&](const Screen& sc) { return cursorBarRow(sc, window) != bar; })) return false;
  }
  return false;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// r and the filer on C:\SRC and C:\DST, no KDDEF given.
PtyOptions longCopyOptions(const TempDir& root) {
  PtyOptions o;
  o.argv = {bin("r"), bin("kd"), "C:\\SRC", "C:\\DST"};
  o.cwd = root / "c";
  o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}};
  o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT"};
  return o;
}

TEST(FileSession, CopiesRenamesMovesAndDeletesAMarkedTree) {
  TempDir root;
  fs::create_directories(root / "c/work/tree/sub");
  fs::create_directories(root / "c/other");
  std::ofstream(root / "c/work/tree/a.txt") << "alpha";
  std::ofstream(root / "c/work/tree/sub/a long name.txt") << "long";
  std::ofstream(root / "c/work/zz.txt") << "zz";
  fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
  std::string script = "source '" + (source / "shell/kd.bash").string() + "'; kd work other; echo \"rc=$?.\"";
  PtyOptions o;
  o.argv = {"bash", "--norc", "--noprofile", "-c", script};
  o.cwd = root / "c";
  // The shipped KD.DEF removes to the trash: the test's own.
  o.env = {{"KD_R", bin("r")},
           {"ZORVA_DRIVES", "C=" + (root / "c")},
           {"SHELL", "/bin/sh"},
           {"XDG_DATA_HOME", root / "data"}};
  o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT"};
  PtySession s(o);
  auto shown = [&](auto pred, const char* what) {
    EXPECT_TRUE(s.waitFor(pred)) << what << "\n" << s.screen().text();
  };
  ASSERT_TRUE(s.waitForText("the Zorva's Filer")) << s.screen().text();
  shown([](const Screen& sc) { return rowOf(sc, 1, "tree ") >= 0; }, "the listing of work");

  // The automatic file information names the entry under the cursor
  // once a key was handled.
  ASSERT_TRUE(moveCursorTo(s, 1, "[ parent  ]")) << s.screen().text();
  ASSERT_TRUE(moveCursorTo(s, 1, "tree ")) << s.screen().text();
  shown([](const Screen& sc) { return sc.contains("Path:C:/work/tree"); }, "the cursor entry's path");

  s.type(" ");  // MARK FILES
  shown([](const Screen& sc) { return sc.contains("Marked Entrys       1"); }, "one marked entry");
  s.type("c");  // COPY FILES
  shown([](const Screen& sc) { return rowOf(sc, 2, "tree ") >= 0; }, "the copy in window 2");
  EXPECT_EQ(slurp(root / "c/other/tree/sub/a long name.txt"), "long");

  // RENAME FILES on the copy: its name in the path becomes "copy".
  s.type(kRight);
  shown([](const Screen& sc) { return cursorBarRow(sc, 2) >= 0; }, "window 2 current");
  ASSERT_TRUE(moveCursorTo(s, 2, "tree ")) << s.screen().text();
  s.type("r");
  shown([](const Screen& sc) { return sc.contains("newname : "); }, "the rename prompt");
  s.type(std::string(kDel) + std::string(kDel) + std::string(kDel) + std::string(kDel) + "copy\r");
  shown([](const Screen& sc) { return rowOf(sc, 2, "copy ") >= 0; }, "the renamed copy");
  EXPECT_TRUE(fs::exists(root / "c/other/copy/a.txt"));

  // MOVE FILES of the original, confirmed.
  s.type(kLeft);
  shown([](const Screen& sc) { return cursorBarRow(sc, 1) >= 0; }, "window 1 current");
  ASSERT_TRUE(moveCursorTo(s, 1, "tree ")) << s.screen().text();
  s.type("m");
  shown([](const Screen& sc) { return sc.contains("Last chance to stop."); }, "the move's confirmation");
  s.type("y");
  shown([](const Screen& sc) { return rowOf(sc, 1, "tree ") < 0 && rowOf(sc, 2, "tree ") >= 0; },
        "the moved tree");
  EXPECT_FALSE(fs::exists(root / "c/work/tree"));
  EXPECT_EQ(slurp(root / "c/other/tree/a.txt"), "alpha");

  // REMOVE FILES of the renamed copy, confirmed.
  s.type(kRight);
  shown([](const Screen& sc) { return cursorBarRow(sc, 2) >= 0; }, "window 2 current again");
  ASSERT_TRUE(moveCursorTo(s, 2, "copy ")) << s.screen().text();
  s.type("d");
  shown([](const Screen& sc) { return sc.contains("Last chance to stop."); }, "the removal's confirmation");
  s.type("y");
  shown([](const Screen& sc) { return rowOf(sc, 2, "copy ") < 0; }, "the copy gone");
  EXPECT_FALSE(fs::exists(root / "c/other/copy"));
  EXPECT_EQ(slurp(root / "data/Trash/files/copy/a.txt"), "alpha");
  EXPECT_EQ(slurp(root / "c/other/tree/sub/a long name.txt"), "long");

  s.type("q");
  ASSERT_TRUE(s.waitForText("rc=0.")) << s.screen().text();
  EXPECT_EQ(s.waitExit(), 0);
}

// Ctrl+C on the terminal during a long copy stops it after the file being
// copied: "finished....", fewer files than were marked, each one made
// complete, and no work file left. The abort keys are looked for after
// every block, the terminal read for them at most once a millisecond.
TEST(FileSession, CtrlCStopsALongCopyWithNothingHalfWritten) {
  TempDir root;
  constexpr int kFiles = 20000;
  const std::string body(512, 'x');
  fs::create_directories(root / "c/src/many");
  fs::create_directories(root / "c/dst");
  const fs::path many = root / "c/src/many";
  for (int i = 0; i < kFiles; ++i) std::ofstream(many / ("F" + std::to_string(i) + ".DAT")) << body;
  PtySession s(longCopyOptions(root));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return rowOf(sc, 1, "many ") >= 0; })) << s.screen().text();
  s.type("a");
  s.type("c");
  ASSERT_TRUE(s.waitForText("copy ")) << s.screen().text();
  s.type("\x03");
  // The end shows as both windows read again, the copy's last lines kept.
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return rowOf(sc, 2, "many ") >= 0 && sc.contains("finished....");
  })) << s.screen().text();
  int made = 0;
  for (const auto& e : fs::directory_iterator(fs::path(root / "c/dst/many"))) {
    ++made;
    EXPECT_EQ(e.path().filename().string().find("zorva"), std::string::npos) << e.path();
    EXPECT_EQ(fs::file_size(e.path()), body.size()) << e.path();
  }
  EXPECT_GT(made, 0);
  EXPECT_LT(made, kFiles);
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// The terminal's title: the program and the window's directory while the
// filer waits, the percentage while a long copy runs, the same again
// after it, and at the end the title the terminal had, popped back from
// xterm's title stack.
TEST(FileSession, TheTitleShowsALongCopysPercentageAndComesBack) {
  TempDir root;
  // Enough files that the copy runs well past half a second, however fast.
  constexpr int kFiles = 50000;
  fs::create_directories(root / "c/src/many");
  fs::create_directories(root / "c/dst");
  const fs::path many = root / "c/src/many";
  for (int i = 0; i < kFiles; ++i) std::ofstream(many / ("F" + std::to_string(i) + ".DAT"));
  PtySession s(longCopyOptions(root));
  std::string waiting = "kd: " + (root / "c/src");
  ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return rowOf(sc, 1, "many ") >= 0 && sc.title == waiting; }))
      << s.screen().title << "\n"
      << s.screen().text();
  s.type("a");
  s.type("c");
  EXPECT_TRUE(s.waitFor([](const Screen& sc) { return sc.title.find('%') != std::string::npos; }, 60000))
      << s.screen().title;
  // Each file's line ends in "finished....": the end is the last file's.
  EXPECT_TRUE(s.waitFor(
      [&](const Screen& sc) {
        return sc.contains("finished....") && sc.contains("50,000 of 50,000 files") && sc.title == waiting;
      },
      120000))
      << s.screen().title << "\n"
      << s.screen().text();
  EXPECT_TRUE(s.screen().contains("50,000 of 50,000 files")) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  const std::string& out = s.output();
  std::size_t push = out.find("\x1b[22;2t"), pop = out.rfind("\x1b[23;2t");
  ASSERT_NE(push, std::string::npos);
  ASSERT_NE(pop, std::string::npos);
  EXPECT_LT(push, pop);
  EXPECT_EQ(out.find("\x1b]2;", pop), std::string::npos) << "no title after the one given back";
}

}  // namespace
}  // namespace kd::test
