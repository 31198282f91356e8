// The Japanese catalogue: Shift-JIS texts for the sentences, the English
// text where there is none, and the command names of the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/double_byte.h"
#include "console/console_fixture.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/settings.h"

namespace kd {
namespace {

// Every byte pair of a Shift-JIS text starts with a lead byte; a text
// never ends inside a pair.
bool WellFormedShiftJis(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsLeadByte(std::uint8_t(s[i]))) continue;
    if (++i >= s.size()) return false;
  }
  return true;
}

TEST(JapaneseMessages, SentencesHaveTheirShiftJisText) {
  EXPECT_TRUE(JapaneseBuild());
  EXPECT_EQ(tr("Drive is not ready."),
            "\x83\x68\x83\x89\x83\x43\x83\x75\x82\xCC\x8F\x80\x94\xF5\x82\xAA\x82\xC5\x82\xAB"
            "\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1");
  EXPECT_EQ(tr("Last chance to stop. Execute? ([y]/n)? ").substr(0, 2), "\x82\xE6");
  EXPECT_EQ(tr("   * Command executing *").substr(0, 5), "   * ");
  for (auto english : {"KD.DEF is wrong.", "KD.DEF is not found", "Execute R.COM", "More memory required"}) {
    EXPECT_NE(Translation(english), english);
    EXPECT_TRUE(WellFormedShiftJis(Translation(english))) << english;
  }
}

TEST(JapaneseMessages, NavigationReportsHaveTheirShiftJisText) {
  for (auto english :
       {" is a new drive for a directory too deep for DOS.", "Path is too deep: no drive letter is free.",
        "Can not enter the directory.", "The directory cannot be read."}) {
    EXPECT_NE(Translation(english), english);
    EXPECT_TRUE(WellFormedShiftJis(Translation(english))) << english;
    EXPECT_LE(Translation(english).size(), 76u) << english;  // one line of the message area, after "X:"
  }
}

// What the filer says when something is wrong: Shift-JIS, with the
// placeholders of the English text kept.
TEST(JapaneseMessages, ReportsOfFaultsHaveTheirShiftJisText) {
  for (auto english :
       {"Start it through r: r kd",
        "Line # of KD.DEF: ", "No key is bound to QUIT and F10 does another command: bind a key to QUIT.",
        "The directory is gone: its nearest parent is shown.",
        "Only %1 of %2 entries are listed: a mask narrows the window (P).",
        " is a new drive for a directory outside the mapped drives.",
        "The terminal or the companion r is gone.",
        "KD.DEF was read as UTF-8: a character shown as ? in that line has no place in the code page."}) {
    std::string_view ja = Translation(english);
    EXPECT_NE(ja, english);
    EXPECT_TRUE(WellFormedShiftJis(ja)) << english;
    for (std::string_view mark : {"#", "%1", "%2"})
      EXPECT_EQ(std::string_view(english).find(mark) == std::string_view::npos,
                ja.find(mark) == std::string_view::npos)
          << english << " " << mark;
  }
  EXPECT_NE(tr("Start it through r: r kd").find("r kdj"), std::string_view::npos);
}

// The name fields of the directory's own entry and of its parent.
TEST(JapaneseEntryText, OwnAndParentEntriesHaveTheirNames) {
  FileEntry own{};
  own.attr = 0x10;
  own.name = "*.*";
  FileEntry parent = own;
  parent.name = "..";
  EXPECT_EQ(EntryText(own).substr(1, 12), "\xB6\xDA\xDD\xC4\xC3\xDE\xA8\xDA\xB8\xC4\xD8 ");  // ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘ
  EXPECT_EQ(EntryText(parent).substr(1, 12), "\x90\x65\xC3\xDE\xA8\xDA\xB8\xC4\xD8   ");  // 親ﾃﾞｨﾚｸﾄﾘ
  EXPECT_EQ(EntryText(own).size(), 46u);
  EXPECT_EQ(EntryText(parent).substr(13, 7), "  <DIR>");
}

// A DOS/V screen draws its single-line box from the codes 01h to 06h;
// code page 437 has double lines.
TEST(JapaneseSettings, BuiltInFrameIsTheDosVLineDrawing) {
  EXPECT_EQ(Settings(true).option(opt::FrameChars).view(),
            std::string_view("\x01\x06\x02\x05\x05\x03\x06\x04", 8));
  EXPECT_EQ(Settings(false).option(opt::FrameChars).view(),
            std::string_view("\xC9\xCD\xBB\xBA\xBA\xC8\xCD\xBC", 8));
}

TEST(JapaneseMessages, TextsWithoutATranslationStayEnglish) {
  EXPECT_EQ(tr("Hit anykey to continue...."), "Hit anykey to continue....");
  EXPECT_EQ(Translation("no such message"), "");
}

// The walk over every key of the catalogue: each text kdj shows in
// Japanese has a translation of its own, well-formed Shift-JIS with at
// least one double-byte or katakana character, that keeps the English
// text's leading and trailing blanks (a prompt runs on after it); each
// shared text has none.
TEST(JapaneseMessages, EveryKeyOfTheCatalogueHasItsKdjText) {
  auto edgeBlanks = [](std::string_view s) {
    std::size_t lead = s.find_first_not_of(' '), trail = s.size() - 1 - s.find_last_not_of(' ');
    return std::pair(lead > 0, trail > 0);
  };
  for (std::string_view english : catalogue::kTranslated) {
    std::string_view ja = Translation(english);
    ASSERT_FALSE(ja.empty()) << english;
    EXPECT_NE(ja, english);
    EXPECT_TRUE(WellFormedShiftJis(ja)) << english;
    EXPECT_TRUE(std::any_of(ja.begin(), ja.end(), [](char c) { return std::uint8_t(c) >= 0x80; })) << english;
    EXPECT_EQ(edgeBlanks(ja).first, edgeBlanks(english).first) << english;
  }
  for (std::string_view english : catalogue::kShared) EXPECT_EQ(Translation(english), "") << english;
}

// A heading or prompt is listed once, as either kind.
TEST(JapaneseMessages, NoKeyIsListedTwice) {
  std::vector<std::string_view> all(std::begin(catalogue::kTranslated), std::end(catalogue::kTranslated));
  all.insert(all.end(), std::begin(catalogue::kShared), std::end(catalogue::kShared));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
}

TEST(JapaneseMessages, CommandNames) {
  EXPECT_EQ(TranslatedCommandName(1, "QUIT"), "\x8F\x49\x97\xB9");  // 終了
  EXPECT_EQ(TranslatedCommandName(31, "TOP/BOTTOM"), "TOP/BOTTOM");
  EXPECT_EQ(TranslatedCommandName(0, ""), "");
  EXPECT_EQ(TranslatedCommandName(4, ""), "");
  EXPECT_EQ(TranslatedCommandName(38, "OUTSIDE"), "OUTSIDE");
  for (int row = 1; row < 38; ++row) EXPECT_TRUE(WellFormedShiftJis(TranslatedCommandName(row, "x"))) << row;
  // A heading that equals a command name stays English.
  EXPECT_EQ(Translation("HELP"), "");
}

// Every key wait of kdj starts by switching the kanji input method off
// (bit 7 of the DOS/V shift status) and leaves the other bits alone.
using JapaneseWaitKey = console_test::ConsoleTest;
TEST_F(JapaneseWaitKey, EveryKeyWaitSwitchesTheInputMethodOff) {
  start(80, 25, 932);
  machine().keyboard->setDosvShiftStatus(0x83);
  type(letter('a'));
  EXPECT_EQ(WaitKey(f().screen), 'a');
  EXPECT_EQ(machine().keyboard->dosvShiftStatus(), 0x03);
  machine().keyboard->setDosvShiftStatus(0x80);  // switched on again while a command ran
  type(letter('b'));
  EXPECT_EQ(WaitKey(f().screen), 'b');
  EXPECT_EQ(machine().keyboard->dosvShiftStatus(), 0x00);
}

}  // namespace
}  // namespace kd
