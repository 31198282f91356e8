/*
 * Checks by exact comparison the text, colours and positions that the window drawing code
 * produces. The first tests pass literals to plain helpers for entry columns, size fields, display
 * form, path shortening and frame geometry. The others run on the console fixture: they fill a
 * window with list(), adjust settings, listing or window state, call a Draw function and read the
 * screen back with text(row, column, length) and cell(row, column), both counted from 1. A changed
 * setting reaches the screen only with another draw. EntryColour gives a colour code, and
 * ColourAttribute turns such a code into the attribute a cell holds.
 */
#include "console/window_display.h"

#include "console/console_fixture.h"
#include "model/settings.h"

namespace kd::console_test {
namespace {

using WindowDisplayTest = ConsoleTest;

struct EntryCase {
  FileEntry entry;
  std::string_view text;
};

// An entry line has fixed columns: mark 1, name 8, extension with its dot 4, size 7, then date 8,
// time 8 and attribute letters 4, each of these three after two blanks. That adds up to the 46
// characters checked for every case.
TEST(EntryText, ColumnsOfOneEntry) {
  FileEntry readme = TestFile("README.TXT", 1234, attr::Archive | attr::ReadOnly);
  FileEntry marked = TestFile("A", 0, 0);
  marked.mark = 1;
  FileEntry hidden = TestFile("SYS.", 9999999, attr::Hidden | attr::System);
  // The DOS date fills the upper 16 bits and the time the lower 16, so the date is widened before
  // the shift. DOS time stores seconds in steps of two, hence the even 58.
  hidden.time = (std::uint32_t(DosDate(1999, 1, 2)) << 16) | DosTime(23, 59, 58);
  // Directories and volume labels show a tag in place of the size, and ".." and "*.*" get
  // bracketed names. ".PROFILE" has nothing before its dot, so the name column stays blank and the
  // extension is cut to three letters.
  const EntryCase cases[] = {
      {readme, " README  .TXT   1234  24-12-19  04:43:06  r__a"},
      {marked, "*A                 0  24-12-19  04:43:06  ____"},
      {hidden, " SYS     .   9999999  99-01-02  23:59:58  _hs_"},
      {TestFile("DOCS", 0, attr::Directory), " DOCS          <DIR>  24-12-19  04:43:06  ____"},
      {TestFile("LABEL", 0, attr::Volume | attr::Archive), " LABEL         <VOL>  24-12-19  04:43:06  ___a"},
      {TestFile("..", 0, attr::Directory), " [ parent  ]   <DIR>  24-12-19  04:43:06  ____"},
      {TestFile("*.*", 0, attr::Directory | attr::ReadOnly),
       " [ current ]   <DIR>  24-12-19  04:43:06  r___"},
      {TestFile(".PROFILE", 5), "         .PRO      5  24-12-19  04:43:06  ___a"},
      {TestFile("BIG.ISO", 10000000), " BIG     .ISO  9765K  24-12-19  04:43:06  ___a"},
  };
  for (const auto& c : cases) {
    std::string t = EntryText(c.entry);
    EXPECT_EQ(t, c.text);
    EXPECT_EQ(t.size(), 46u);
  }
}

TEST(SizeField, SevenColumnsThatStayTrue) {
  // A size that needs more than seven digits is divided by 1024, rounding down, until number and
  // unit letter fit seven columns. 1023999999 gives 999999K, but 1024000000 would give 1000000K,
  // eight characters, so it moves on to 976M. Negative sizes show as 0.
  const std::pair<std::int64_t, std::string_view> cases[] = {
      {0, "      0"},
      {9999999, "9999999"},
      {10000000, "  9765K"},
      {1023999999, "999999K"},
      {1024000000, "   976M"},
      {std::int64_t(1) << 40, "  1024G"},
      {std::int64_t(5) << 50, "  5120T"},
      {INT64_MAX, "  8191P"},
      {-1, "      0"},
  };
  for (auto [size, text] : cases) EXPECT_EQ(SizeField(size), text) << size;
}

TEST(DisplayForm, SlashesLowerCaseAndDoubleByteCharacters) {
  // The three flags are, in order, slashes for backslashes, lower case, and double-byte text. Each
  // works without the others, and characters such as the colon and the angle brackets pass through
  // unchanged.
  EXPECT_EQ(DisplayForm("C:\\DOS\\A.TXT", false, false, false), "C:\\DOS\\A.TXT");
  EXPECT_EQ(DisplayForm("C:\\DOS\\A.TXT", true, false, false), "C:/DOS/A.TXT");
  EXPECT_EQ(DisplayForm("C:\\DOS\\<DIR>", false, true, false), "c:\\dos\\<dir>");
  // The kanji 95h 5Ch keeps its second byte; the separator after it turns.
  EXPECT_EQ(DisplayForm("C:\\\x95\\\\X", true, true, true), "c:/\x95\\/x");
  // On a single-byte machine 95h is a character of its own.
  EXPECT_EQ(DisplayForm("C:\\\x95\\\\X", true, false, false), "C:/\x95//X");
}

TEST_F(WindowDisplayTest, LowerCaseOnlyWithoutLongNames) {
  f().settings.switches[sw::LowerCaseNames] = 1;
  EXPECT_EQ(DisplayForm(f().screen, f().startup.longNames, "A.TXT"), "a.txt");
  // The switch stays on here; usable long names alone are enough to keep the case as it is.
  f().startup.longNames = true;
  EXPECT_EQ(DisplayForm(f().screen, f().startup.longNames, "A.TXT"), "A.TXT");
}

TEST_F(WindowDisplayTest, AppendedTextAloneTakesTheDisplayForm) {
  f().settings.switches[sw::LowerCaseNames] = 1;
  f().settings.switches[sw::SlashSeparators] = 1;
  f().startup.longNames = false;
  // The backslash already in the line must survive although SlashSeparators is on: only the
  // appended path is converted, so text typed earlier is not rewritten.
  std::string line = "COPY \\";
  AppendDisplayForm(f().screen, f().startup.longNames, line, "C:\\A.TXT");
  EXPECT_EQ(line, "COPY \\c:/a.txt");
}

TEST(ShortenedPath, KeepsTheDriveAndTheEnd) {
  // With a width of 40 the result may take 37 characters: "C:", the tilde and the last 34 of the
  // path. For this path of 60 the tail therefore starts at offset 60 - 34 = 26.
  std::string path = "C:\\" + std::string(57, 'D');
  ASSERT_EQ(path.size(), 60u);
  std::string s = ShortenedPath(path, 40, false);
  EXPECT_EQ(s, "C:~" + path.substr(26));
  EXPECT_EQ(s.size(), 37u);
  EXPECT_EQ(ShortenedPath("C:\\DOS\\*.*", 40, false), "C:\\DOS\\*.*");
  EXPECT_EQ(ShortenedPath(std::string(36, 'x'), 40, false), std::string(36, 'x'));
  // The cut never lands inside a double-byte character.
  std::string kanji = "C:\\" + std::string(36, 'a') + "\x88\x9f" + std::string(33, 'b');
  std::string k = ShortenedPath(kanji, 40, true);
  EXPECT_EQ(k, "C:~ " + std::string(33, 'b'));
}

TEST(Geometry, FramesOfAnyScreen) {
  // FrameFor takes rows before columns, while the frame lists left column, top row, right column,
  // bottom row. The bottom is one row above the last screen row.
  EXPECT_EQ(FrameFor(kWindow1, 25, 80), (WindowFrame{1, 6, 40, 24}));
  EXPECT_EQ(FrameFor(kWindow2, 25, 80), (WindowFrame{41, 6, 80, 24}));
  EXPECT_EQ(FrameFor(kWindow1, 37, 100), (WindowFrame{1, 6, 50, 36}));
  EXPECT_EQ(FrameFor(kWindow2, 37, 100), (WindowFrame{51, 6, 100, 36}));
  // With an odd width the spare column goes to window 2: half of 81 is 40, so window 1 ends at
  // column 40 and window 2 has 41 columns.
  EXPECT_EQ(FrameFor(kWindow2, 24, 81), (WindowFrame{41, 6, 81, 23}));
  EXPECT_TRUE(ScreenLargeEnough(24, 80));
  EXPECT_FALSE(ScreenLargeEnough(23, 80));
}

// The screen of a window: frame corners, the path and status lines and the
// list lines, for each size.
struct ScreenCase {
  // Columns come first here, the reverse of FrameFor's order. In both sizes used, listRows is rows
  // minus 9.
  int columns, rows, listRows;
};

class WindowScreen : public ConsoleTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WindowScreen, FramesListsAndStatusLinesFitTheScreen) {
  const ScreenCase sc = GetParam();
  start(sc.columns, sc.rows);
  EXPECT_EQ(f().console.rows, sc.rows);
  EXPECT_EQ(f().console.columns, sc.columns);
  EXPECT_EQ(ListRows(f().console, kWindow1), sc.listRows);
  EXPECT_EQ(ListRows(f().console, kWindow2), sc.listRows);
  list(kWindow1, {TestFile("A.TXT", 5)});
  list(kWindow2, {});
  // The totals are set by hand so that the status line has known numbers; window 2 keeps its zeros
  // for comparison.
  f().listingOf(kWindow1).fileCount = 1;
  f().listingOf(kWindow1).allocatedBytes = 4096;
  f().listingOf(kWindow1).diskFree = 123456789;
  DrawTitle(f().screen);
  DrawWindow(f().display(), kWindow1);
  DrawWindow(f().display(), kWindow2);
  // Window 1 ends at column half and window 2 starts at half + 1, so the two frames touch without
  // sharing a column.
  int c = sc.columns, r = sc.rows, half = c / 2;
  // Title box rows 1 to 5.
  EXPECT_EQ(cell(1, 1).ch, 0xC9);
  EXPECT_EQ(cell(1, c).ch, 0xBB);
  EXPECT_EQ(cell(5, 1).ch, 0xC8);
  EXPECT_EQ(cell(5, c).ch, 0xBC);
  EXPECT_EQ(text(1, 5, 34), "<< the Zorva's Filer Version 2.57x");
  // The title is drawn in more than one colour: column 5 holds the first angle bracket, column 8
  // the first letter after the brackets.
  EXPECT_EQ(cell(1, 5).attr, 0x03);
  EXPECT_EQ(cell(1, 8).attr, 0x0E);
  // Window frames rows 6 to R - 1.
  EXPECT_EQ(cell(6, 1).ch, 0xC9);
  EXPECT_EQ(cell(6, half).ch, 0xBB);
  EXPECT_EQ(cell(6, half + 1).ch, 0xC9);
  EXPECT_EQ(cell(6, c).ch, 0xBB);
  EXPECT_EQ(cell(r - 2, half + 1).ch, 0xBA);
  EXPECT_EQ(cell(r - 1, c).ch, 0xBC);
  EXPECT_EQ(cell(r, 1).ch, ' ');  // the command-running line stays free
  // The path and mask are written over the top edge from column 3, and the edge character 0xCD
  // must follow directly after them.
  EXPECT_EQ(text(6, 3, 12), "C:\\WORK\\*.*\xCD");
  // The status line starts in column 1 and so replaces the lower left corner. Its units count in
  // thousands, not in 1024s: 123456789 bytes give 123456kBytes.
  EXPECT_EQ(text(r - 1, 1, 34), "1files(4kBytes)123456kBytes free\xCD\xCD");
  EXPECT_EQ(text(r - 1, half + 1, 24), "0files(0kBytes)0kBytes f");
  // The list: the entry, then the end-of-dir line; window 2 is empty.
  EXPECT_EQ(text(7, 2, 14), " A       .TXT ");
  EXPECT_EQ(text(8, 2, 21), " ---- [ end of dir ] ");
  EXPECT_EQ(text(7, half + 2, 21), " ---- [ end of dir ] ");
  EXPECT_EQ(cell(r - 2, half - 1).ch, ' ');
  EXPECT_EQ(cell(7, half).ch, 0xBA);  // the line leaves the frame alone
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowScreen,
                         ::testing::Values(ScreenCase{80, 25, 16}, ScreenCase{100, 37, 28}),
                         [](const auto& info) {
                           // The test name suffix, such as 80x25, is made of letters and digits
                           // because GoogleTest accepts no punctuation there except the
                           // underscore.
                           return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

TEST_F(WindowDisplayTest, ListAreaHasListRowsPlusOneLines) {
  std::initializer_list<FileEntry> none{};
  list(kWindow1, none);
  // The entries are written straight into the listing storage, so it has to be mapped before Entry
  // is used, and count and top are then set to match.
  MapListing(f().storage, f().machine.ems);
  for (int k = 1; k <= 40; ++k)
    Entry(f().listings(), kWindow1, k) = TestFile("F" + std::to_string(k) + ".TXT");
  f().listingOf(kWindow1).count = 40;
  f().listingOf(kWindow1).top = 3;
  DrawList(f().display(), kWindow1);
  EXPECT_EQ(text(7, 3, 12), "F4      .TXT");   // line 1 shows entry Top + 1
  EXPECT_EQ(text(23, 3, 12), "F20     .TXT");  // line R - 8 shows entry Top + 17
  EXPECT_EQ(cell(24, 3).ch, ' ');              // the frame row is not a list line
}

TEST_F(WindowDisplayTest, EmptyWindowShowsTheEndOfDirLineAsTheCursorBar) {
  list(kWindow1, {});
  DrawList(f().display(), kWindow1);
  // The line's 33 characters are padded with 5 blanks to the 38 columns inside the frame, so the
  // bar spans the full inner width.
  EXPECT_EQ(text(7, 2, 38), " ---- [ end of dir ] ------------     ");
  EXPECT_EQ(cell(7, 3).attr, ColourAttribute(0x04 ^ 0x40));
  EXPECT_EQ(cell(8, 3).ch, ' ');
}

TEST_F(WindowDisplayTest, TheCursorAfterTheLastEntryIsAnEndOfDirBar) {
  list(kWindow1, {TestFile("A"), TestFile("B")});
  // Row 3 is one past the two entries, a valid cursor position that falls on the end-of-dir line
  // at screen row 6 + 3 = 9.
  f().state().win(kWindow1).setCursorRow(3);
  DrawList(f().display(), kWindow1);
  EXPECT_EQ(text(9, 2, 21), " ---- [ end of dir ] ");
  EXPECT_EQ(cell(9, 3).attr, ColourAttribute(0x04 ^ 0x40));
  f().settings.numbers[num::CursorColour] = 0x4E;  // does not apply to this line
  // CursorType 0 flips 0x20 in the colour code instead of 0x40, here on the end-of-dir line's own
  // colour 0x04.
  f().settings.switches[sw::CursorType] = 0;
  DrawCursorLine(f().display(), true);
  EXPECT_EQ(cell(9, 3).attr, ColourAttribute(0x04 ^ 0x20));
}

TEST_F(WindowDisplayTest, NarrowWindowsCutTheEndOfDirLine) {
  // Confirms that the literal is longer than the 27 columns available below, so that the substr
  // there really cuts something.
  EXPECT_EQ(std::string(" [ end of dir ] -----------------").size(), 33u);
  start(60, 25);
  list(kWindow1, {});
  DrawList(f().display(), kWindow1);
  // L = X2 - X1 - 2 = 27 columns, then the closing blank.
  EXPECT_EQ(text(7, 2, 28), std::string(" [ end of dir ] -----------------").substr(0, 27) + " ");
}

TEST_F(WindowDisplayTest, CursorBarColours) {
  FileEntry marked = TestFile("M.TXT");
  marked.mark = 1;
  list(kWindow1, {marked, TestFile("D", 0, attr::Directory)});
  Settings& s = f().settings;
  // The codes come from flipping bits in the entry's own colour: a mark shown by colour flips
  // 0x30, the cursor 0x40, or 0x20 with CursorType 0. The marked file thus goes from 0x0F to 0x3F,
  // with the cursor to 0x7F, and with CursorType 0 to 0x0F ^ 0x30 ^ 0x20 = 0x1F.
  EXPECT_EQ(EntryColour(f().screen, marked, false), 0x0F);
  s.switches[sw::MarkByColour] = 1;
  EXPECT_EQ(EntryColour(f().screen, marked, false), 0x3F);  // black on white
  EXPECT_EQ(EntryColour(f().screen, marked, true), 0x7F);   // still a bar
  s.switches[sw::CursorType] = 0;
  EXPECT_EQ(EntryColour(f().screen, marked, true), 0x1F);  // bright white on black
  EXPECT_EQ(ColourAttribute(0x1F), 0x0F);
  s.numbers[num::CursorColour] = 0x4E;
  EXPECT_EQ(EntryColour(f().screen, marked, true), 0x4E);
  // 0x4E above replaced the whole code. With a zero low digit only the upper part is taken, and
  // the entry's own 0x0F fills the rest.
  s.numbers[num::CursorColour] = 0x40;
  EXPECT_EQ(EntryColour(f().screen, TestFile("F"), true), 0x4F);  // 0Fh ^ 20h keeps the low bits
  s.numbers[num::MarkColour] = 0x3E;
  EXPECT_EQ(EntryColour(f().screen, marked, false), 0x3E);
  EXPECT_EQ(ColourAttribute(0x3E), 0x60);  // black on brown
}

TEST_F(WindowDisplayTest, EntryColourByAttribute) {
  // When several attributes are set one decides, and the cases show the order: volume over system,
  // system over hidden, hidden over read-only, read-only over directory.
  EXPECT_EQ(EntryColour(f().screen, TestFile("F"), false), 0x0F);
  EXPECT_EQ(EntryColour(f().screen, TestFile("D", 0, attr::Directory), false), 0x0E);
  EXPECT_EQ(EntryColour(f().screen, TestFile("R", 0, attr::Directory | attr::ReadOnly), false), 0x02);
  EXPECT_EQ(EntryColour(f().screen, TestFile("H", 0, attr::Hidden | attr::ReadOnly), false), 0x01);
  EXPECT_EQ(EntryColour(f().screen, TestFile("S", 0, attr::Hidden | attr::System), false), 0x05);
  EXPECT_EQ(EntryColour(f().screen, TestFile("V", 0, attr::Volume | attr::System), false), 0x04);
}

TEST_F(WindowDisplayTest, MarkedDirectoryWithoutMarkColourShowsTheStar) {
  FileEntry d = TestFile("DOCS", 0, attr::Directory);
  d.mark = 1;
  // The marked directory is the second entry, on row 8, so the cursor bar on the first entry does
  // not mix into its colours.
  list(kWindow1, {TestFile("A"), d});
  DrawList(f().display(), kWindow1);
  EXPECT_EQ(cell(8, 2).ch, '*');
  EXPECT_EQ(cell(8, 3).attr, 0x0E);
  f().settings.switches[sw::MarkByColour] = 1;
  // The star and the mark colour exclude each other: with MarkByColour on, column 2 goes blank and
  // the directory's 0x0E becomes 0x0E ^ 0x30 = 0x3E.
  DrawList(f().display(), kWindow1);
  EXPECT_EQ(cell(8, 2).ch, ' ');
  EXPECT_EQ(cell(8, 3).attr, ColourAttribute(0x3E));
}

TEST_F(WindowDisplayTest, CursorLineOfTheCurrentWindowOnly) {
  list(kWindow1, {TestFile("A"), TestFile("B")});
  list(kWindow2, {TestFile("C"), TestFile("D")});
  f().state().win(kWindow1).setCursorRow(2);
  // Both windows have their cursor on row 2, so a bar in window 1 alone must come from its being
  // the current one. Column 43 is the matching column of window 2.
  f().state().win(kWindow2).setCursorRow(2);
  DrawWindow(f().display(), kWindow1);
  DrawWindow(f().display(), kWindow2);
  EXPECT_EQ(cell(8, 3).attr, ColourAttribute(0x0F ^ 0x40));
  EXPECT_EQ(cell(7, 3).attr, 0x0F);
  EXPECT_EQ(cell(8, 43).attr, 0x0F);
  // False redraws the same line without the bar, giving the entry its plain colour back.
  DrawCursorLine(f().display(), false);
  EXPECT_EQ(cell(8, 3).attr, 0x0F);
}

TEST_F(WindowDisplayTest, ThePathOfTheExitPathIsAReverseBar) {
  list(kWindow1, {});
  list(kWindow2, {});
  // The path line is reversed only while exitPath equals the window's path; with another directory
  // it returns to the plain 0x02.
  f().state().exitPath = "C:\\WORK\\";
  DrawWindow(f().display(), kWindow1);
  EXPECT_EQ(cell(6, 3).attr, ColourAttribute(0x02 ^ 0x20));
  f().state().exitPath = "C:\\";
  DrawWindow(f().display(), kWindow1);
  EXPECT_EQ(cell(6, 3).attr, 0x02);
}

TEST_F(WindowDisplayTest, LongPathsGetTheTilde) {
  list(kWindow1, {});
  f().state().win(kWindow1).path = "C:\\" + std::string(50, 'P') + "\\";
  DrawWindow(f().display(), kWindow1);
  // "C:\PPP...P\*.*" is 57 characters: "C:", "~" and the last 34.
  std::string shown = text(6, 3, 37);
  // The shortened path takes 37 columns, 3 to 39, and so stops just before the corner in column
  // 40.
  EXPECT_EQ(shown, "C:~" + std::string(30, 'P') + "\\*.*");
  EXPECT_EQ(cell(6, 40).ch, 0xBB);
}

TEST_F(WindowDisplayTest, FramesOffLeaveBlanks) {
  list(kWindow1, {});
  // The first draw puts a frame on the screen, so the blanks below prove that the second one
  // erases it and does not merely leave it out.
  DrawWindow(f().display(), kWindow1);
  f().settings.switches[sw::WindowFrames] = 0;
  DrawWindow(f().display(), kWindow1);
  EXPECT_EQ(cell(6, 1).ch, ' ');
  EXPECT_EQ(cell(6, 40).ch, ' ');
  EXPECT_EQ(cell(10, 1).ch, ' ');
  EXPECT_EQ(cell(10, 40).ch, ' ');
  EXPECT_EQ(text(6, 3, 11), "C:\\WORK\\*.*");
}

TEST_F(WindowDisplayTest, HugeDisksCountInLargerUnits) {
  list(kWindow1, {});
  WindowListing& l = f().listingOf(kWindow1);
  l.fileCount = 1000;
  // 3 << 40 is 3298534883328 bytes, shown as 3298GBytes, so the larger units also go by powers of
  // 1000.
  l.allocatedBytes = std::int64_t(3) << 40;
  l.diskFree = std::int64_t(7) << 42;
  DrawStatusLine(f().display(), kWindow1);
  EXPECT_EQ(text(24, 1, 37), "1000files(3298GBytes)30786GBytes free");
}

TEST_F(WindowDisplayTest, TheMessageAreaAndThePopup) {
  ClearMessageArea(f().screen);
  // Each of these calls leaves console.window set to its own rectangle (left, top, right, bottom),
  // so every check must follow its call directly.
  EXPECT_EQ(f().console.window, (ScreenRect{2, 2, 79, 4}));
  OpenPopup(f().screen, kWindow2);
  EXPECT_EQ(f().console.window, (ScreenRect{44, 6, 80, 22}));
  EXPECT_EQ(cell(6, 42).ch, 0xC9);
  EXPECT_EQ(cell(6, 78).ch, 0xBB);
  EXPECT_EQ(cell(22, 42).ch, 0xC8);
  EXPECT_EQ(cell(22, 78).ch, 0xBC);
  EXPECT_EQ(cell(23, 42).ch, ' ');
  // This narrows the output window to the popup's interior: rows 7 to 21 lie within the frame's
  // rows 6 to 22, and column 77 is just left of its right edge at 78.
  OpenPopupInside(f().screen, kWindow2);
  EXPECT_EQ(f().console.window, (ScreenRect{44, 7, 77, 21}));
  ClearScreenFrom(f().screen, 3);
  EXPECT_EQ(f().console.window, (ScreenRect{1, 3, 80, 25}));
  EXPECT_EQ(cell(6, 42).ch, ' ');
}

}  // namespace
}  // namespace kd::console_test
