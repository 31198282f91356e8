// kdj through r over a tree of Japanese names, read on the terminal's
// screen: Shift-JIS names as double-width characters (two cells each),
// half-width katakana in one cell, a character the terminal draws narrow
// padded to its two cells, long Japanese names told apart by their aliases, the
// DOS/V frame; then into a directory whose name ends in the byte 5Ch and
// out again, and QUIT.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDown = "\x1b[B", kUp = "\x1b[A", kEnter = "\r", kBackspace = "\x7f";
constexpr int kFirstListRow = 6, kLastListRow = 22;

struct JapaneseTree {
  TempDir root;  // c/ is drive C:
  JapaneseTree() {
    fs::create_directories(root / "c/work/表");
    std::ofstream(root / "c/work/表/中身.txt") << "inside";
    std::ofstream(root / "c/work/日本.txt") << "nihon";
    std::ofstream(root / "c/work/ｶﾅ.txt") << "kana";
    std::ofstream(root / "c/work/±x") << "plus-minus";
    std::ofstream(root / "c/work/報告書 first draft.txt") << "one";
    std::ofstream(root / "c/work/報告書 second draft.txt") << "two";
  }
  PtyOptions options() {
    PtyOptions o;
    o.argv = {bin("r"), bin("kdj")};
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}, {"LANG", "C.UTF-8"}};
    o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT", "ZORVA_KEYBOARD"};
    return o;
  }
};

// The list row of window 1 under the cursor bar (-1: none shown).
int cursorBarRow(const Screen& s) {
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (s.at(r, 2).bg != kDefaultColor && s.at(r, 2).bg != 0) return r;
  return -1;
}

// Where text stands in window 1's list, if it is there.
std::optional<std::pair<int, int>> inList(const Screen& s, std::string_view text) {
  auto at = s.find(text);
  if (!at || at->first < kFirstListRow || at->first > kLastListRow || at->second >= s.columns / 2)
    return std::nullopt;
  return at;
}

bool moveCursorTo(PtySession& s, std::string_view name) {
  for (int step = 0; step < 40; ++step) {
    Screen now = s.screen();
    auto target = inList(now, name);
    int bar = cursorBarRow(now);
    if (bar < 0 || !target) return false;
    if (bar == target->first) return true;
    s.type(target->first > bar ? kDown : kUp);
    if (!s.waitFor([bar](const Screen& sc) { return cursorBarRow(sc) != bar; })) return false;
  }
  return false;
}

// Each character of text takes `width` cells from (row, col) on: a wide
// one its left cell of width 2 and an empty right half.
bool drawnWithWidth(const Screen& s, int row, int col, int count, int width) {
  for (int i = 0; i < count; ++i) {
    const ScreenCell& c = s.at(row, col + i * width);
    if (c.width != width) return false;
    if (width == 2 && !s.at(row, col + i * width + 1).text.empty()) return false;
  }
  return true;
}

TEST(JapaneseSession, NamesShowInTheirCellsAndTheFilerWalksThem) {
  JapaneseTree tree;
  PtySession s(tree.options());
  auto shown = [&](auto pred, const char* what) {
    EXPECT_TRUE(s.waitFor(pred)) << what << "\n" << s.screen().text();
  };
  ASSERT_TRUE(s.waitForText("親ﾃﾞｨﾚｸﾄﾘ")) << s.screen().text();
  shown([](const Screen& sc) { return inList(sc, "日本").has_value(); }, "the listing");
  Screen sc = s.screen();

  // The DOS/V frame: single lines.
  EXPECT_EQ(sc.at(5, 0).text, "┌") << sc.text();
  EXPECT_EQ(sc.at(5, 40).text, "┌");

  // Kanji take two cells each, half-width katakana one; the long-name view
  // shows each name whole, its extension right after it.
  auto nihon = inList(sc, "日本");
  ASSERT_TRUE(nihon);
  EXPECT_TRUE(drawnWithWidth(sc, nihon->first, nihon->second, 2, 2)) << sc.row(nihon->first);
  EXPECT_EQ(sc.at(nihon->first, nihon->second + 4).text, ".");
  auto directory = inList(sc, "表");
  ASSERT_TRUE(directory) << sc.text();
  EXPECT_TRUE(drawnWithWidth(sc, directory->first, directory->second, 1, 2));
  auto kana = inList(sc, "ｶﾅ");
  ASSERT_TRUE(kana) << sc.text();
  EXPECT_TRUE(drawnWithWidth(sc, kana->first, kana->second, 2, 1));
  EXPECT_EQ(sc.at(kana->first, kana->second + 2).text, ".");
  // The parent entry's name: a kanji, then half-width katakana.
  auto parent = inList(sc, "親ﾃﾞｨﾚｸﾄﾘ");
  ASSERT_TRUE(parent);
  EXPECT_TRUE(drawnWithWidth(sc, parent->first, parent->second, 1, 2));
  EXPECT_TRUE(drawnWithWidth(sc, parent->first, parent->second + 2, 5, 1));
  EXPECT_EQ(sc.at(parent->first, parent->second + 31).text, "<");  // after the 28-cell name column

  // "±" is a pair the terminal draws in one column: the long-name view
  // draws such a name as host text, "±" in its one column, so the "x"
  // follows at once and the row is in step all along.
  auto plusMinus = inList(sc, "±x");
  ASSERT_TRUE(plusMinus) << sc.text();
  EXPECT_EQ(plusMinus->second, nihon->second) << sc.row(plusMinus->first);
  EXPECT_EQ(sc.at(plusMinus->first, 39).text, "│") << sc.row(plusMinus->first);
  EXPECT_EQ(sc.at(plusMinus->first, 40).text, sc.at(nihon->first, 40).text);

  // The two long names share their first kanji and still differ.
  int reports = 0;
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (sc.row(r).substr(0, sc.row(r).find("│", 3)).find("報告") != std::string::npos) ++reports;
  EXPECT_EQ(reports, 2) << sc.text();
  auto report = inList(sc, "報告");
  ASSERT_TRUE(report);
  EXPECT_TRUE(drawnWithWidth(sc, report->first, report->second, 2, 2));

  // Into 表 (95h 5Ch) with Enter, and out with PARENT DIR.
  ASSERT_TRUE(moveCursorTo(s, "表")) << s.screen().text();
  s.type(kEnter);
  shown([](const Screen& now) { return inList(now, "中身").has_value(); }, "inside the directory");
  shown([](const Screen& now) { return now.row(5).find("work/表") != std::string::npos; }, "its path line");
  shown([](const Screen& now) { return inList(now, "親ﾃﾞｨﾚｸﾄﾘ").has_value(); }, "the parent entry");
  s.type(kBackspace);
  shown([](const Screen& now) { return inList(now, "日本").has_value(); }, "back in WORK");
  shown(
      [](const Screen& now) {
        auto at = inList(now, "表");
        return at && cursorBarRow(now) == at->first;
      },
      "the cursor on the directory left");

  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

// A relative argument with a Japanese name opens window 1 there.
TEST(JapaneseSession, AJapaneseArgumentOpensItsDirectory) {
  JapaneseTree tree;
  PtyOptions o = tree.options();
  o.argv = {bin("r"), bin("kdj"), "表"};
  PtySession s(o);
  EXPECT_TRUE(s.waitFor([](const Screen& sc) { return inList(sc, "中身").has_value(); }))
      << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

}  // namespace
}  // namespace kd::test
