// External commands through the real r and kd in a pseudo-terminal: Enter
// runs an association, a command runs on three marked files in passes (two
// directly, echoed on the commands' screen, the last handed over), SHELL
// runs a typed line; each time the filer comes back with its windows as
// they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/window_list.h"
#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKdDef = "000 [CR]\n"
                               "001 Q\n"
                               "002 V\n"
                               "003 X\n"
                               "016 [SPC]\n"
                               "101 Y echo $M >> log.txt\n"
                               "201 .TXT cat $C > shown.txt\n"
                               "813 -\n"
                               "819 -\n";

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both path lines as the session started, the cursor on name, and the
// entry listed that proves the window was read again.
bool backAsItWas(const Screen& s, std::string_view cursorOn, std::string_view listed) {
  std::string paths = s.row(5);
  return s.altScreen && paths.find("C:\\work\\*.*") != std::string::npos &&
         paths.find("H:\\*.*") != std::string::npos && rowOf(s, listed) >= 0 &&
         cursorBarRow(s) == rowOf(s, cursorOn);
}

// How a listing line shows NAME.TXT.
std::string listed(std::string_view base) {
  std::string text(base);
  text.resize(8, ' ');
  return text + ".TXT";
}

// The name and extension fields of a list row, cell by cell.
std::string nameOn(const Screen& s, int row) {
  std::string text;
  for (int c = 2; c < 14; ++c) text += s.at(row, c).text.empty() ? " " : s.at(row, c).text;
  return text;
}

// The host name of the .TXT file on a list row.
std::string hostNameOn(const Screen& s, int row) {
  std::string base = nameOn(s, row).substr(0, 8);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
  return base + ".txt";
}

struct ExecSession {
  TempDir root, kddef;
  ExecSession() {
    fs::create_directories(root / "c/work");
    fs::create_directories(root / "home");
    for (const char* n : {"a.txt", "b.txt", "c.txt", "d.txt"})
      std::ofstream(root / ("c/work/" + std::string(n))) << n;
    std::ofstream(kddef / "KD.DEF") << kKdDef;
  }
  PtyOptions options() {
    PtyOptions o;
    o.argv = {bin("r"), bin("kd"), "C:\\work", "H:\\"};
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c") + ",H=" + (root / "home")},
             {"KDDEF", kddef.path()},
             {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"TMP", "COMSPEC", "ZORVA_RESIDENT"};
    return o;
  }
};

TEST(ExecSession, AnAssociationMarkedFilesInPassesAndAShellLine) {
  ExecSession run;
  PtySession s(run.options());
  auto shown = [&](auto pred, const char* what) {
    ASSERT_TRUE(s.waitFor(pred)) << what << "\n" << s.screen().text();
  };
  ASSERT_TRUE(s.waitForText("the Zorva's Filer")) << s.screen().text();
  ASSERT_TRUE(moveCursorTo(s, listed("B"))) << s.screen().text();

  s.type(kEnter);  // the association of .TXT
  shown([&](const Screen&) { return slurp(run.root / "c/work/shown.txt") == "b.txt"; },
        "the association ran");
  shown([](const Screen& sc) { return backAsItWas(sc, listed("B"), listed("SHOWN")); }, "back after Enter");

  // The first three files, in listing order, and the one after them.
  ASSERT_TRUE(moveCursorTo(s, nameOn(s.screen(), kFirstListRow + 1))) << s.screen().text();
  Screen before = s.screen();
  std::string expected, fourth = nameOn(before, kFirstListRow + 4);
  for (int r = kFirstListRow + 1; r <= kFirstListRow + 3; ++r) expected += hostNameOn(before, r) + "\n";
  s.type("   ");
  shown([&](const Screen& sc) { return cursorBarRow(sc) == rowOf(sc, fourth); }, "three marked");
  s.type("y");
  shown([&](const Screen&) { return slurp(run.root / "c/work/log.txt") == expected; }, "one pass a file");
  shown([&](const Screen& sc) { return backAsItWas(sc, fourth, listed("LOG")); }, "back after the passes");

  // SHOW DOS PLANE: the passes run directly left their echo on the screen.
  std::string echoed = "C:\\WORK>echo '" + hostNameOn(before, kFirstListRow + 1) + "' >> log.txt";
  s.type("v");
  shown([&](const Screen& sc) { return !sc.altScreen && sc.contains(echoed); }, "the commands' screen");
  s.type("v");
  shown([&](const Screen& sc) { return backAsItWas(sc, fourth, listed("LOG")); }, "back from the DOS screen");

  s.type("x");  // SHELL
  shown([](const Screen& sc) { return sc.contains("Command shell --- "); }, "the shell prompt");
  s.type("echo $W $C > typed.txt\r");
  std::string cursorName = hostNameOn(before, kFirstListRow + 4);
  shown([&](const Screen&) { return slurp(run.root / "c/work/typed.txt") == "1 " + cursorName + "\n"; },
        "the typed line ran");
  shown([&](const Screen& sc) { return backAsItWas(sc, fourth, listed("TYPED")); }, "back after SHELL");

  // "$h": the window follows the directory the handed-over line left.
  s.type("x");
  shown([](const Screen& sc) { return sc.contains("Command shell --- "); }, "the shell prompt again");
  s.type("mkdir -p deeper && cd deeper$h\r");
  shown(
      [](const Screen& sc) {
        return sc.altScreen && sc.row(5).find("C:\\work\\deeper\\*.*") != std::string::npos;
      },
      "window 1 in the directory the command left");

  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// r starts in another directory than the window's: a handed-over line
// still runs in the directory the filer stood in.
TEST(ExecSession, AHandedOverLineRunsInTheFilersDirectory) {
  ExecSession run;
  PtyOptions o = run.options();
  o.cwd = run.root / "home";
  PtySession s(o);
  ASSERT_TRUE(s.waitForText("the Zorva's Filer")) << s.screen().text();
  ASSERT_TRUE(moveCursorTo(s, listed("C"))) << s.screen().text();
  s.type(kEnter);  // the association of .TXT: cat $C > shown.txt
  ASSERT_TRUE(s.waitFor([&](const Screen&) { return slurp(run.root / "c/work/shown.txt") == "c.txt"; }))
      << s.screen().text();
  EXPECT_FALSE(fs::exists(run.root / "home/shown.txt"));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return backAsItWas(sc, listed("C"), listed("SHOWN")); }))
      << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace kd::test
