// kdj through r in a UTF-8 terminal, typed as a user types: rows over a
// Cyrillic directory keep the terminal's width, the incremental search
// finds a katakana name by its first two characters, the file information
// cuts a long Japanese path between two characters, and "*" and "=" of the
// Japanese keyboard reverse the marks and compare the windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDown = "\x1b[B", kEnter = "\r";
constexpr int kFirstListRow = 6, kLastListRow = 22;

struct Tree {
  TempDir root;  // c/ is drive C:
  Tree() { fs::create_directories(root / "c/work"); }
  void file(const std::string& rel, const std::string& text = "x") {
    fs::create_directories(fs::path(root / rel).parent_path());
    std::ofstream(root / rel) << text;
  }
  PtyOptions options(std::vector<std::string> args = {}) {
    PtyOptions o;
    o.argv = {bin("r"), bin("kdj")};
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}, {"LANG", "C.UTF-8"}};
    o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT", "ZORVA_KEYBOARD"};  // the Japanese layout
    return o;
  }
};

// The columns a row takes on the terminal: every cell of one column, the
// left half of a wide character two and its right half none.
int rowWidth(const Screen& s, int row) {
  int width = 0;
  for (int c = 0; c < s.columns; ++c)
    width += s.at(row, c).width == 2 ? 2 : s.at(row, c).text.empty() ? 0 : 1;
  return width;
}

bool window1Shows(const Screen& s, std::string_view name) {
  for (int r = kFirstListRow; r <= kLastListRow; ++r) {
    auto at = s.find(name);
    if (s.row(r).find(name) != std::string::npos && at && at->second < s.columns / 2) return true;
  }
  return false;
}

TEST(JapaneseTextSession, RowsOverACyrillicDirectoryKeepTheTerminalsWidth) {
  Tree tree;
  tree.file("c/work/Привет/файл.txt");
  PtySession s(tree.options({"Привет"}));
  // Each Cyrillic letter is a pair of cells the terminal draws in one
  // column: a blank fills the other.
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return sc.row(5).find("П р и в е т /*.*") != std::string::npos;
  })) << s.screen().text();
  ASSERT_TRUE(s.waitSettled());
  Screen sc = s.screen();
  // The frame row holding the path, and the title box above it.
  for (int r = 0; r <= 5; ++r) EXPECT_EQ(rowWidth(sc, r), 80) << r << ": " << sc.row(r);
  EXPECT_EQ(sc.at(5, 0).text, "┌") << sc.row(5);
  EXPECT_EQ(sc.at(5, 40).text, "┌") << sc.row(5);  // the second window where it belongs
  EXPECT_EQ(sc.at(5, 39).text, "┐") << sc.row(5);
  EXPECT_EQ(sc.at(5, 79).text, "┐") << sc.row(5);
  for (int r = 0; r <= 4; ++r) EXPECT_FALSE(sc.at(r, 79).text.empty()) << "title box row " << r;
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

TEST(JapaneseTextSession, TheIncrementalSearchFindsAKatakanaName) {
  Tree tree;
  tree.file("c/work/ソフト.txt");
  tree.file("c/work/ソサ.txt");  // what ソ and フ with its second byte upper-cased would find
  tree.file("c/work/readme.txt");
  PtySession s(tree.options());
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return window1Shows(sc, "ソサ"); })) << s.screen().text();
  s.type("/");
  ASSERT_TRUE(s.waitForText("Incremental search ----")) << s.screen().text();
  s.type("ソフ");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return window1Shows(sc, "ソフト") && !window1Shows(sc, "ソサ");
  })) << s.screen().text();
  // The long-name view of the shipped KD.DEF matches the typed text
  // against the host names, and shows it as typed.
  EXPECT_TRUE(s.screen().contains("Enter Filename : ソフ")) << s.screen().text();
  s.type(kEnter);
  ASSERT_TRUE(s.waitForText("Exit ....")) << s.screen().text();
  EXPECT_FALSE(window1Shows(s.screen(), "readme"));
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

// C:/work/長いディレクトリの名前/二番目のフォルダ/ファイルの名前はとても長いです.txt
// is 82 bytes of Shift-JIS; the information line keeps "C:", "~" and the
// last 69 bytes, which would start on the second byte of "デ": a blank takes
// that half's place.
TEST(JapaneseTextSession, TheFileInformationCutsALongPathBetweenCharacters) {
  Tree tree;
  tree.file("c/work/長いディレクトリの名前/二番目のフォルダ/ファイルの名前はとても長いです.txt");
  PtySession s(tree.options({"長いディレクトリの名前/二番目のフォルダ"}));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return window1Shows(sc, "ファ"); })) << s.screen().text();
  s.type(std::string(kDown));  // the file information follows the cursor onto the file
  const std::string expected =
      "Path:C:~ ィレクトリの名前/二番目のフォルダ/ファイルの名前はとても長いです.txt";
  ASSERT_TRUE(s.waitForText(expected)) << s.screen().text();
  EXPECT_FALSE(s.screen().contains("\uFFFD"));
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

// On the Japanese keyboard "*" is Shift+":" and "=" is Shift+"-": the
// shipped KD.DEF binds both forms.
TEST(JapaneseTextSession, StarAndEqualsWorkOnTheJapaneseKeyboard) {
  Tree tree;
  tree.file("c/work/a.txt");
  tree.file("c/work/b.txt");
  PtySession s(tree.options());
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return window1Shows(sc, "a.txt"); })) << s.screen().text();
  s.type("*");  // REVERSE MARKS
  ASSERT_TRUE(s.waitForText("Marked Entrys")) << s.screen().text();
  s.type("=");  // COMPARE FILES: the other window shows the same files, nothing is newer
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return !sc.contains("Marked Entrys"); })) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

}  // namespace
}  // namespace kd::test
