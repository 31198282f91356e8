// VIEW FILE on the headless machine: the path line and the ruler, wraps,
// tabs, caret forms, the line store's 255 lines, scrolling, the end keys,
// files it cannot open, and host text shown through the code page.
#include <sys/stat.h>

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Each test starts in C:\D with V bound to the viewer. Keys and files must be set up before run is
// called, because run plays the typed keys and leaves the last screen behind for the checks.
class Viewer : public Scenario {
 protected:
  Viewer() {
    makeDir("c/D");
    startIn("c/D");
    settings("");
  }
  // Every call hands over the whole KD.DEF, basic text and V line first, so a test that calls it
  // again passes only its own extra lines and still keeps the viewer's key.
  void settings(const std::string& extra) { writeKdDef(std::string(kBasicKdDef) + "029 V\r\n" + extra); }
  // The file T.TXT alone in C:\D, the cursor on it, the viewer started
  // and the keys typed.
  void view(std::string_view content, std::initializer_list<Keystroke> keys = {}) {
    makeFile("c/D/T.TXT", content);
    type(letter('v'));
    noKeyYet();  // the viewer reads on while no key waits
    type(keys);
    run();
  }
  // As view, with Shift+Down held down: the key and a few repeats.
  void viewHoldingShiftDown(std::string_view content) {
    makeFile("c/D/T.TXT", content);
    type(letter('v'));
    noKeyYet();
    hold(shifted(scan::Down), 3);
    run();
  }
  // Text of screen row r without the trailing blanks.
  std::string row(int r) {
    std::string s = rowText(r);
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so erase empties the string
    // and the row compares equal to "".
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
  // Both ends are included and each line ends in a line feed, the last one too.
  static std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "Line " + std::to_string(i) + "\n";
    return s;
  }
  static Keystroke down() { return key(scan::Down); }
};

constexpr const char* kRuler80 =
    "----^----1----^----2----^----3----^----4----^----5----^----6----^----7----^----8";

// The path line names the file by its host name, as the file information
// does, not by its DOS alias.
TEST_F(Viewer, PathLineNamesTheHostFile) {
  makeFile("c/D/a long file name.txt", "text");
  type(letter('v'));
  noKeyYet();
  run();
  EXPECT_EQ(row(1), "Path:C:\\D\\a long file name.txt");
  EXPECT_EQ(row(3), "text");
}

TEST_F(Viewer, PathLineAndRulerOnAnEmptyFile) {
  view("");
  EXPECT_EQ(row(1), "Path:C:\\D\\T.TXT");
  EXPECT_EQ(row(2), kRuler80);
  for (int r = 3; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(cell(1, 1).attr, 0x0E);  // path colour
  EXPECT_EQ(cell(2, 1).attr, 0x03);  // ruler colour
}

TEST_F(Viewer, WideScreenNumbersTheLinesAndClosesTheRuler) {
  options.columns = 100;
  view("first\nsecond\n");
  // The five "=" and the "[" stand above the six columns of "    1:", so the ruler's column 1 lies
  // over the text. The sum is 6 + 80 + 1 + 13 = 100 columns.
  EXPECT_EQ(row(2), std::string("=====[") + kRuler80 + "]" + std::string(13, '='));
  EXPECT_EQ(row(3), "    1:first");
  EXPECT_EQ(row(4), "    2:second");
  // The line feed after "second" opens a third line, which is numbered though it is empty.
  EXPECT_EQ(row(5), "    3:");
  EXPECT_EQ(cell(3, 1).attr, 0x0E);
  // Column 7 is the first text column, after the six of the number.
  EXPECT_EQ(cell(3, 7).attr, 0x0F);
}

struct Shown {
  const char* name;
  std::string content;
  // Just the rows listed here are compared; to check that nothing follows, a case must end with
  // "".
  std::vector<std::string> rows;  // screen rows from 3 on
};

class ViewerText : public Viewer, public ::testing::WithParamInterface<Shown> {};

TEST_P(ViewerText, ShowsTheTextAsReadIntoTheStore) {
  view(GetParam().content);
  int r = 3;
  // r has already moved on when the message is built, so r - 1 names the row that failed.
  for (const std::string& expected : GetParam().rows) EXPECT_EQ(row(r++), expected) << r - 1;
}

// Eighty characters fill a row and wrap at once, so the CR LF after them ends a second, empty
// line. With "ab" in columns 1 and 2 the tab adds six blanks to reach column 9. A backspace at the
// start of a line has nothing to remove, and the line before stays whole. Valid UTF-8 is turned
// into code page bytes, but a single invalid byte leaves the whole file as it is, so C3 A9 then
// shows as two characters.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewerText,
    ::testing::Values(
        Shown{
            "LongLineWraps", std::string(100, 'a') + "\n", {std::string(80, 'a'), std::string(20, 'a'), ""}},
        Shown{"EightyAndCrLfGiveAnEmptyLine",
              std::string(80, 'b') + "\r\nnext\r\n",
              {std::string(80, 'b'), "", "next", ""}},
        Shown{"TabToColumnNine", "ab\tc\n\td", {"ab      c", "        d"}},
        Shown{"CaretForms", "a\001b\033c\177d\032", {"a^Ab^[c\177d^Z"}},
        Shown{"BackspaceRemovesTheLastCharacter", "abc\bd\n\bx", {"abd", "x"}},
        Shown{"CarriageReturnAloneIsIgnored", "one\rtwo", {"onetwo"}},
        Shown{"HostTextThroughTheCodePage", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x94\x80\n", {"caf\x82 \xFE \xC4"}},
        Shown{"CodePageBytesAsTheyAre", "\xC9\xCD\xBB caf\x82\n", {"\xC9\xCD\xBB caf\x82"}},
        Shown{"OneBrokenCharacterMakesItCodePageText", "caf\xC3\xA9 \x82\n", {"caf\xC3\xA9 \x82"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Viewer, HostCharactersCountOneColumnEach) {
  std::string eAcute = "\xC3\xA9";
  std::string text;
  // The 85 characters are 170 bytes. A wrap counted in bytes would come after 40 characters, not
  // 80.
  for (int i = 0; i < 85; ++i) text += eAcute;
  view(text);
  EXPECT_EQ(row(3), std::string(80, '\x82'));
  EXPECT_EQ(row(4), std::string(5, '\x82'));
}

TEST_F(Viewer, TabWidthFourReadsTheFileAgain) {
  view("ab\tc\n", {letter('4')});
  // Tab stops now lie at columns 5, 9 and so on, so the tab after "ab" adds two blanks where the
  // default adds six.
  EXPECT_EQ(row(3), "ab  c");
}

TEST_F(Viewer, OnlyTheFirst255LinesCanBeReached) {
  viewHoldingShiftDown(lines(1, 300));
  EXPECT_EQ(row(24), "Line 255");
  EXPECT_EQ(row(3), "Line 234");
  EXPECT_FALSE(screenHas("Line 256"));
}

TEST_F(Viewer, DownAndUpScrollOneLine) {
  // The top line goes 1, 2, 3 with the downs, back to 2 and 1, then to 2 again: PgUp and PgDn move
  // by one line here, not by a screen.
  view(lines(1, 40), {down(), down(), key(scan::PgUp), key(scan::Up), key(scan::PgDn)});
  EXPECT_EQ(row(3), "Line 2");  // three forward, two back
  EXPECT_EQ(row(24), "Line 23");
}

TEST_F(Viewer, ShiftDownTappedOnceMovesOneLine) {
  // A hundred lines leave plenty of room below, so scrolling that went on after the key's release
  // would show.
  makeFile("c/D/T.TXT", lines(1, 100));
  type(letter('v'));
  noKeyYet();
  tap(shifted(scan::Down));
  run();
  EXPECT_EQ(row(3), "Line 2");
}

TEST_F(Viewer, BackStopsAtTheFirstLine) {
  view(lines(1, 40), {key(scan::Up)});
  EXPECT_EQ(row(3), "Line 1");
}

TEST_F(Viewer, TheLastLineWithoutLineFeedIsReached) {
  // The thirtieth line is closed by the end of the file alone.
  viewHoldingShiftDown(lines(1, 29) + "the end");
  EXPECT_EQ(row(24), "the end");
}

TEST_F(Viewer, AFileOfExactlyOneBlockShowsItsLastCharacterOnce) {
  std::string text;
  for (int i = 0; i < 63; ++i) text += std::string(63, 'x') + "\n";
  // 63 lines of 64 bytes and a last one of 64 without a line feed make 4096. The Z shows whether
  // the final byte is lost or stored twice when the next read finds nothing.
  text += std::string(63, 'y') + "Z";
  ASSERT_EQ(text.size(), 4096u);
  viewHoldingShiftDown(text);
  EXPECT_EQ(row(24), std::string(63, 'y') + "Z");
  EXPECT_EQ(row(23), std::string(63, 'x'));
}

// A line that takes many blocks of bytes to end (carriage returns make no
// columns) is drawn on the visible page once it ends, as are the lines
// after it, whenever the first screen came.
TEST_F(Viewer, LinesCompletedLaterOnThePageAreDrawn) {
  view("first line\n" + std::string(70000, '\r') + "second line\nthird line\n");
  EXPECT_EQ(row(3), "first line");
  EXPECT_EQ(row(4), "second line");
  EXPECT_EQ(row(5), "third line");
}

TEST_F(Viewer, ALineCompletedLaterBelowThePageWaitsForAScroll) {
  view(lines(1, 30) + std::string(70000, '\r') + "late\n", {down()});
  EXPECT_EQ(row(3), "Line 2");
  EXPECT_EQ(row(24), "Line 23");
  EXPECT_FALSE(screenHas("late"));
}

TEST_F(Viewer, TheEndKeysBringTheFilerBack) {
  // The V that started the viewer also ends it.
  for (Keystroke end : {key(scan::Esc, 0x1B), key(scan::Enter, '\r'), letter('q'), letter('v')}) {
    view("text\n", {end});
    EXPECT_NE(row(1).find("the Zorva's Filer"), std::string::npos);
    EXPECT_NE(screenText().find("T       .TXT"), std::string::npos);
  }
}

TEST_F(Viewer, AFileThatCannotBeOpenedIsReported) {
  std::filesystem::create_directories(host("c/D"));
  // A FIFO without a writer would hold up a plain open for reading, so the run coming back at all
  // is part of the test.
  ASSERT_EQ(mkfifo(host("c/D/PIPE").c_str(), 0644), 0);  // never opened: it would block
  type(letter('v'));
  run();
  EXPECT_NE(rowText(2).find(" Can't open file ...."), std::string::npos);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(Viewer, PassingKeysKeepsTheTitleBox) {
  settings("826 +\r\n");
  view("text\n");
  EXPECT_NE(row(1).find("the Zorva's Filer"), std::string::npos);
  // The title box pushes the viewer down five rows: the path line from row 1 to 6, the text from
  // row 3 to 8.
  EXPECT_EQ(row(6), "Path:C:\\D\\T.TXT");
  EXPECT_EQ(row(8), "text");
}

TEST_F(Viewer, APassedKeyThatRunsACommandEndsTheViewer) {
  settings("826 +\r\n101 E \"edit\" $*true\r\n");  // run without leaving the screen
  // E is bound here, so the key reaches its command and the file list is back afterwards.
  view("text\n", {letter('e')});
  EXPECT_FALSE(screenHas("Path:"));
  EXPECT_TRUE(screenHas("T       .TXT"));
}

TEST_F(Viewer, AKeyBoundToNothingIsNotPassed) {
  settings("826 +\r\n");
  // The same key without a binding leaves the viewer on the screen.
  view("text\n", {letter('e')});
  EXPECT_EQ(row(6), "Path:C:\\D\\T.TXT");
}

}  // namespace
}  // namespace kd::scenario
