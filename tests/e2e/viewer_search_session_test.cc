// A session through r with the shipped KD.DEF that uses the help, both
// settings menus, COMPARE FILES, the mask commands, both searches and the
// viewer once each, on the real terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

// Keys as an xterm sends them.
constexpr std::string_view kF1 = "\x1bOP", kF2 = "\x1bOQ", kF9 = "\x1b[20~", kHome = "\x1b[H", kEsc = "\x1b",
                           kEnter = "\r", kCtrlL = "\x0c";

// Entries of window 1 (columns 1 to 40) shown on the list rows.
bool window1Shows(const Screen& s, std::string_view name) {
  for (int r = 6; r <= 22; ++r)
    if (s.row(r).substr(0, 40).find(name) != std::string::npos) return true;
  return false;
}

int marksInWindow1(const Screen& s) {
  int n = 0;
  for (int r = 6; r <= 22; ++r)
    if (s.at(r, 1).text == "*") ++n;
  return n;
}

struct Tree {
  TempDir root;
  Tree() {
    fs::create_directories(root / "c/work");
    fs::create_directories(root / "c/other");
    std::ofstream(root / "c/work/readme.txt") << "hello from the viewer\n\tindented\n";
    std::ofstream(root / "c/work/notes.txt") << "notes\n";
    std::ofstream(root / "c/work/main.c") << "int main;\n";
    std::ofstream(root / "c/other/main.c") << "int main;\n";
  }
  PtyOptions options() {
    PtyOptions o;
    o.argv = {bin("r"), bin("kd"), root / "c/work", root / "c/other"};
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT"};  // the shipped KD.DEF beside kd
    return o;
  }
};

TEST(ViewerSearchSession, EachCommandOnce) {
  Tree tree;
  PtySession s(tree.options());
  auto shown = [&](auto pred, const char* what) {
    ASSERT_TRUE(s.waitFor(pred)) << what << "\n" << s.screen().text();
  };
  auto text = [&](std::string_view t, const char* what) {
    ASSERT_TRUE(s.waitForText(t)) << what << "\n" << s.screen().text();
  };
  auto gone = [&](std::string_view t, const char* what) {
    ASSERT_TRUE(s.waitFor([t](const Screen& sc) { return !sc.contains(t); })) << what << "\n"
                                                                              << s.screen().text();
  };
  text("the Zorva's Filer", "the filer");
  shown([](const Screen& sc) { return window1Shows(sc, "readme.txt"); }, "the listing");

  s.type(kF1);  // HELP
  text("INNER COMMANDS ---", "the help");
  s.type(kEsc);
  gone("INNER COMMANDS", "the help closed");

  s.type(kF2);  // CHANGE SWITCHES
  text("fast scroll mode FAST", "the switches menu");
  s.type("7");
  text("fast scroll mode PAGE", "the switch toggled");
  s.type(kEsc);
  gone("Change Switches", "the switches menu closed");

  s.type(kF9);  // CHANGE OPTIONS
  text(" 2 .. FILE COMPARE OPTION", "the options menu");
  s.type("2");
  text("Option: fn", "the compare option");
  s.type(kHome);
  s.type("fe");
  s.type(kEnter);
  gone("Set Compare Option", "the options closed");

  s.type("=");  // COMPARE FILES (the = key gives ^ on a US keyboard)
  shown([](const Screen& sc) { return marksInWindow1(sc) == 1; }, "main.c marked");
  s.type("n");  // CHOICE MARK
  shown([](const Screen& sc) { return !window1Shows(sc, "readme.txt"); }, "only the marked entry");
  s.type("u");  // CLEAR WINDOW
  shown([](const Screen& sc) { return window1Shows(sc, "readme.txt"); }, "the whole listing");

  s.type("p");  // SET PATH MASK
  text("Mask : ", "the mask prompt");
  s.type("*.txt");
  s.type(kEnter);
  shown([](const Screen& sc) { return !window1Shows(sc, "main.c"); }, "only the text files");
  s.type("P");  // CHOICE PATH MASK
  text("MASK LIST", "the mask list");
  s.type("c");
  shown([](const Screen& sc) { return window1Shows(sc, "main.c") && !window1Shows(sc, "readme.txt"); },
        "only the C files");
  s.type(kCtrlL);  // REWRITE DISP.
  shown([](const Screen& sc) { return window1Shows(sc, "readme.txt"); }, "the mask back to *.*");

  s.type("/");  // INCREMENTAL SRCH.
  text("Enter Filename : ", "the incremental search");
  s.type("n");
  shown([](const Screen& sc) { return !window1Shows(sc, "readme.txt") && window1Shows(sc, "notes.txt"); },
        "narrowed to N");
  s.type(kEnter);
  text("Exit ....", "the search ended");
  s.type("u");
  shown([](const Screen& sc) { return window1Shows(sc, "readme.txt"); }, "the whole listing again");

  s.type("s");  // SKIP SEARCH
  text("Enter Capital of Filename : ", "the skip search");
  s.type("r");
  s.type(kEnter);
  text("exit...", "the skip search ended");

  s.type("v");  // VIEW FILE, on readme.txt
  text("hello from the viewer", "the viewer");
  text("----^----1----^----2", "the ruler");
  text("        indented", "the tab");
  s.type(kEsc);
  shown([](const Screen& sc) { return window1Shows(sc, "readme.txt"); }, "back in the filer");

  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// A terminal resized while the viewer shows a file: the viewer is drawn at
// the new width (line numbers from 87 columns on), and its end brings the
// filer back at the new size.
TEST(ViewerSearchSession, TheViewerFollowsAResizedTerminal) {
  Tree tree;
  PtySession s(tree.options());
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return window1Shows(sc, "notes.txt"); })) << s.screen().text();
  s.type("s");  // SKIP SEARCH to readme.txt
  s.type("r");
  s.type(kEnter);
  ASSERT_TRUE(s.waitForText("exit...")) << s.screen().text();
  s.type("v");
  ASSERT_TRUE(s.waitForText("hello from the viewer")) << s.screen().text();
  s.resize(30, 100);
  EXPECT_TRUE(s.waitForText("    1:hello from the viewer")) << s.screen().text();
  EXPECT_TRUE(s.waitForText("=====[----^----1")) << s.screen().text();
  s.type(kEsc);
  EXPECT_TRUE(s.waitFor([](const Screen& sc) {
    auto at = sc.find("C:/other");
    return sc.columns == 100 && at && at->second > 50 && !sc.contains("hello from the viewer");
  })) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace kd::test
