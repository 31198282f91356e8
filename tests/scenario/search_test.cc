// INCREMENTAL SRCH. and SKIP SEARCH: the keys typed, the masks they make,
// the entries the cursor visits and the texts of the message area.
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Rebuilds the same seven-entry directory for each test, so entry counts and cursor positions can
// be checked against the sorted list below. The cursor starts on ARCHIVE, not on "..".
class Search : public Scenario {
 protected:
  // Sorted: "..", ARCHIVE, ALPHA.C, APPLE.C, AXE.TXT, BETA.TXT, README.TXT.
  Search() {
    makeDir("c/D/ARCHIVE");
    for (const char* name : {"ALPHA.C", "APPLE.C", "AXE.TXT", "BETA.TXT", "README.TXT"})
      makeFile(std::string("c/D/") + name);
    startIn("c/D");
    writeKdDef(std::string(kBasicKdDef) + "802 +\r\n813 -\r\n032 I\r\n033 S\r\n");
  }
  std::string mask() { return state().win(kWindow1).mask.str(); }
  // The sum is a one-based entry number over the whole listing, so it stays right when the window
  // has scrolled.
  std::string underCursor() { return entryName(kWindow1, top(kWindow1) + cursorRow(kWindow1)); }
  // Keys as typed: "\b" is Backspace, "\x1b" Esc, "\r" Enter.
  void typeKeys(std::string_view keys) {
    for (char c : keys) {
      switch (c) {
        case '\b': type(key(scan::Backspace, 0x08)); break;
        case '\x1b': type(key(scan::Esc, 0x1B)); break;
        case '\r': type(key(scan::Enter, '\r')); break;
        default: type(letter(c));
      }
    }
  }
  // Message row 1 is screen row 2, just under the title; the first column is dropped and the next
  // 78 are kept.
  std::string messageRow(int r) { return rowText(r + 1).substr(1, 78); }
};

struct Incremental {
  const char* name;
  const char* keys;
  const char* mask;
  int count;  // entries listed afterwards
};

class IncrementalKeys : public Search, public ::testing::WithParamInterface<Incremental> {};

// Table rows without "\r" rely on the search ending by itself: on the third extension letter, a
// space, Esc, or Backspace with nothing typed.
TEST_P(IncrementalKeys, GiveTheMask) {
  type(letter('i'));
  typeKeys(GetParam().keys);
  run();
  EXPECT_EQ(mask(), GetParam().mask);
  EXPECT_EQ(listing(kWindow1).count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IncrementalKeys,
    ::testing::Values(Incremental{"OneLetter", "a\r", "A???????.???", 4},
                      Incremental{"TwoLetters", "ap\r", "AP??????.???", 1},
                      Incremental{"BackspaceBringsEverythingBack", "a\b\r", "????????.???", 7},
                      Incremental{"BackspaceOnNothingLeaves", "\b", "????????.???", 7},
                      Incremental{"DotFirstThenExtensionEndsByItself", ".TXT", "*.TXT", 3},
                      Incremental{"NameDotExtension", "ax.txt", "AX*.TXT", 1},
                      Incremental{"DotClosesTheName", "a.\r", "A*.???", 4},
                      Incremental{"DotAfterEightLetters", "abcdefgh.\r", "ABCDEFGH.???", 0},
                      Incremental{"BackspaceOverTheDot", "a.\b\r", "A*??????.???", 4},
                      Incremental{"SpaceEndsAndKeeps", "b ", "B???????.???", 1},
                      Incremental{"EscGivesTheOldMaskBack", "ap\x1b", "*.*", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// kdj: the second byte of a double-byte character is taken as typed, never
// upper-cased (the second byte of "\u30D5" is 74h, a "t").
class DoubleByteSearch : public Scenario {};

TEST_F(DoubleByteSearch, TypedKanjiKeepTheirSecondBytes) {
  options.codePage = 932;
  makeFile("c/D/\u30BD\u30D5\u30C8.txt");  // SO FU TO
  makeFile("c/D/\u30BD\u30B5.txt");        // SO SA: FU with its 74h upper-cased
  startIn("c/D");
  writeKdDef(std::string(kBasicKdDef) + "032 I\r\n");
  type(letter('i'));
  for (std::uint8_t b : {0x83, 0x5C, 0x83, 0x74}) type(key(0, b));
  type(key(scan::Enter, '\r'));
  run();
  EXPECT_EQ(state().win(kWindow1).mask.str(), "\x83\x5C\x83\x74????.???");
  ASSERT_EQ(listing(kWindow1).count, 1);
  EXPECT_EQ(entryName(kWindow1, 1), "\x83\x5C\x83\x74\x83\x67.TXT");
}

// With one place left in the name or the extension a double-byte
// character does not fit: a beep, and both its bytes are dropped.
TEST_F(DoubleByteSearch, AKanjiWithOnePlaceLeftIsRefusedWhole) {
  options.codePage = 932;
  makeFile("c/D/ABCDEFGH.TXT");
  startIn("c/D");
  writeKdDef(std::string(kBasicKdDef) + "032 I\r\n813 -\r\n");
  type(letter('i'));
  typeText("abcdefg");
  for (std::uint8_t b : {0x88, 0x9F}) type(key(0, b));
  typeText("h.tx");
  for (std::uint8_t b : {0x88, 0x74}) type(key(0, b));  // a second byte that is a letter
  type(key(scan::Enter, '\r'));
  run();
  EXPECT_EQ(state().win(kWindow1).mask.str(), "ABCDEFGH.TX?");
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(listing(kWindow1).count, 1);
}

// SKIP SEARCH takes a double-byte character as one letter: both bytes, the
// second as typed (74h, "t", here), never a jump for each byte.
TEST_F(DoubleByteSearch, SkipTakesAKanjiAsOneLetter) {
  options.codePage = 932;
  makeFile("c/D/T.TXT");
  makeFile("c/D/\u30BD\u30D5\u30C8.txt");  // SO FU TO
  makeFile("c/D/\u30D5.txt");              // FU
  startIn("c/D");
  writeKdDef(std::string(kBasicKdDef) + "033 S\r\n802 +\r\n900 n\r\n");
  type(letter('s'));
  for (std::uint8_t b : {0x83, 0x74}) type(key(0, b));  // FU
  run();
  EXPECT_EQ(entryName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), "\x83\x74.TXT");
  EXPECT_EQ(rowText(3).substr(1, 30), "Enter Capital of Filename : \x83\x74");
}

TEST_F(Search, IncrementalTextsInTheMessageArea) {
  type(letter('i'));
  typeKeys("re\r");
  run();
  EXPECT_EQ(messageRow(1).substr(0, 23), "Incremental search ----");
  // The trailing blanks are compared too, so leftovers of a longer text would fail here.
  EXPECT_EQ(messageRow(2).substr(0, 40), "Enter Filename : RE??????.???           ");
  EXPECT_EQ(messageRow(3).substr(0, 9), "Exit ....");
}

// AXE.TXT is neither the starting entry nor a match for B, so landing on it needs both the old
// listing and the old position.
TEST_F(Search, EscPutsTheCursorBack) {
  type({key(scan::Down), key(scan::Down), key(scan::Down)});  // AXE.TXT
  type(letter('i'));
  typeKeys("b\x1b");
  run();
  EXPECT_EQ(underCursor(), "AXE.TXT");
}

struct Skip {
  const char* name;
  int downs;         // cursor moves before the search, from ARCHIVE
  const char* keys;  // typed after SKIP SEARCH
  const char* lands;
};

class SkipKeys : public Search, public ::testing::WithParamInterface<Skip> {};

TEST_P(SkipKeys, PutTheCursorOn) {
  type(key(scan::Down), GetParam().downs);
  type(letter('s'));
  typeKeys(GetParam().keys);
  type(key(scan::Enter, '\r'));
  run();
  EXPECT_EQ(underCursor(), GetParam().lands);
}

// The search starts after the cursor and wraps: from ARCHIVE, "aaaa" visits ALPHA.C, APPLE.C,
// AXE.TXT and ARCHIVE again. Five downs reach README.TXT, the last entry, so "a" must wrap there
// at once.
INSTANTIATE_TEST_SUITE_P(Table, SkipKeys,
                         ::testing::Values(Skip{"NextOfTheLetter", 0, "a", "ALPHA.C"},
                                           Skip{"SameLetterAgain", 0, "aa", "APPLE.C"},
                                           Skip{"ThreeTimesVisitsInOrder", 0, "aaa", "AXE.TXT"},
                                           Skip{"FourthTimeWraps", 0, "aaaa", "ARCHIVE"},
                                           Skip{"FromTheLastEntryStartsAtTheFirst", 5, "a", "ARCHIVE"},
                                           Skip{"AnotherLetter", 0, "ar", "README.TXT"},
                                           Skip{"QuestionMarkTakesTheNext", 0, "?", "ALPHA.C"}),
                         [](const auto& info) { return std::string(info.param.name); });

// BETA.TXT is the only B entry. No Enter follows, so the message is still up, with the prompt one
// row higher than in a successful search.
TEST_F(Search, SkipWithOnlyTheCursorsLetterSaysNoMatch) {
  type(key(scan::Down), 4);  // BETA.TXT
  type(letter('s'));
  typeKeys("b");
  run();
  EXPECT_EQ(underCursor(), "BETA.TXT");
  EXPECT_EQ(messageRow(1).substr(0, 30), "Enter Capital of Filename : B ");
  EXPECT_EQ(messageRow(2).substr(0, 9), "No match ");
  EXPECT_EQ(messageRow(3).substr(0, 7), "exit...");
}

// Without Enter the cursor is already on README.TXT: the letter itself moves it.
TEST_F(Search, SkipEchoesTheLetter) {
  type(letter('s'));
  typeKeys("r");
  run();
  EXPECT_EQ(messageRow(2).substr(0, 29), "Enter Capital of Filename : R");
  EXPECT_EQ(underCursor(), "README.TXT");
}

}  // namespace
}  // namespace kd::scenario
