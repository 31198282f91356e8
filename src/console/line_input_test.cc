/*
 * Drives the line editor, its history, the yes/no question and the list menu with scripted
 * keystrokes, then checks the returned values, the screen cells and the shared state block. Keys
 * are queued with type() before the call that reads them, since that call runs until a key ends
 * it. When the queue runs dry the call throws ScriptEnded, which several tests use on purpose to
 * look at the screen in the middle of an edit. The fixtures hold the prompt, the history helpers
 * and the menu's list, so a test mostly gives keys and the expected result.
 */
#include "console/line_input.h"

#include <cstring>

#include "console/console_fixture.h"
#include "console/keys.h"
#include "model/settings.h"

namespace kd::console_test {
namespace {

class LineInputTest : public ConsoleTest {
 protected:
  // The prompt "Command: " in the cleared message area; the field follows.
  void prompt() {
    // Clearing first puts the nine-character prompt at the window's first column. The window
    // starts at screen column 2, so the field starts at window column 10, which is screen column
    // 11.
    ClearMessageArea(f().screen);
    WriteText(f().screen, "Command: ");
  }
  // Takes the text by value and returns it as edited, after Esc as well as after Enter; escaped_
  // tells the two apart. The keys, with the one that ends the edit, must be queued before the
  // call.
  std::string edit(std::string text = "", int start = -1, bool insert = true, std::size_t capacity = 255) {
    prompt();
    escaped_ = !LineInput(f().screens(), f().state(), text, capacity, start, insert);
    return text;
  }
  void enter() { type(key(scan::Enter, 0x0D)); }
  void esc() { type(key(scan::Esc, 0x1B)); }
  void press(std::uint8_t scanCode, int times = 1) {
    for (int i = 0; i < times; ++i) type(key(scanCode));
  }
  // Oldest entry first. Going through HistoryCount keeps the loop inside the 32 slots even when a
  // test has put a larger number in historyCount.
  std::vector<std::string> history() {
    std::vector<std::string> h;
    for (int i = 0; i < HistoryCount(f().state()); ++i) h.push_back(f().state().history[i].str());
    return h;
  }
  // Writes straight into the state block, oldest first, past the rules of AddToHistory, so
  // duplicates can be set up. Slots after the last entry keep their old contents; only the count
  // hides them.
  void setHistory(std::initializer_list<std::string_view> entries) {
    int i = 0;
    for (auto e : entries) f().state().history[i++] = e;
    f().state().historyCount = std::uint8_t(i);
  }
  // The field's row in the message area (row 2 of the screen), from x0 = 10.
  std::string field(int length) { return text(2, 11, length); }
  bool escaped_ = false;  // Esc ended the last edit()
};

TEST_F(LineInputTest, TypedTextIsAcceptedAndRemembered) {
  typeText("dir /w");
  enter();
  // Set to the wrong value beforehand, so the check below proves that edit() itself reported the
  // Enter.
  escaped_ = true;
  EXPECT_EQ(edit(), "dir /w");
  EXPECT_FALSE(escaped_);
  EXPECT_EQ(history(), std::vector<std::string>{"dir /w"});
  // The seventh column is a blank, which shows that nothing is left behind the six characters
  // typed.
  EXPECT_EQ(field(7), "dir /w ");
  EXPECT_EQ(CursorY(f().screen), 2);  // the line end after the field
  EXPECT_EQ(CursorX(f().screen), 1);
  EXPECT_EQ(video().cursorShape(), cursor_shape::Hidden);
}

TEST_F(LineInputTest, EscClearsTheAreaAndTellsTheCaller) {
  typeText("abc");
  esc();
  // Esc does not bring back the text the edit began with: the typed characters are in the returned
  // string, and only the result and the untouched history show that it was not accepted.
  EXPECT_EQ(edit("x"), "xabc");
  EXPECT_TRUE(escaped_);
  EXPECT_EQ(text(2, 2, 20), std::string(20, ' '));
  EXPECT_TRUE(history().empty());
}

// Each case gives a text, a cursor position, the starting mode, keys and the result. Home empties
// the line, so "z" typed after it stands alone. After Ctrl+V the next key goes in as its byte,
// even Esc or Enter, and the edit goes on until the Enter queued by the loop. Overwriting past the
// end lengthens the text: four letters over "abc" give four.
TEST_F(LineInputTest, EditingKeys) {
  struct Case {
    std::string start;
    // As the start argument of LineInput: -1 is after the end, otherwise a 1-based index, so 2 in
    // "abc" is on the b.
    int position;
    bool insert;
    std::vector<Keystroke> keys;
    std::string result;
  } cases[] = {
      {"abc", -1, true, {key(scan::Left), key(scan::Left), letter('X')}, "aXbc"},
      {"abc", -1, true, {key(scan::Backspace, 8)}, "ab"},
      {"abc", 1, true, {key(scan::Del)}, "bc"},
      {"abc", 1, true, {key(scan::Right), key(scan::Del)}, "ac"},
      {"abc", -1, true, {key(scan::Del)}, "abc"},          // nothing at the end
      {"abc", 1, true, {key(scan::Backspace, 8)}, "abc"},  // nothing before the start
      {"abc", 1, false, {letter('X'), letter('Y'), letter('Z'), letter('W')}, "XYZW"},
      {"abc", 1, true, {key(scan::Ins), letter('X')}, "Xbc"},
      {"abc", 2, false, {key(scan::Ins), letter('X')}, "aXbc"},
      {"abc", -1, true, {key(scan::Home), letter('z')}, "z"},
      {"abc",
       -1,
       true,
       {letter('s', shift::Ctrl), letter('d', shift::Ctrl), letter('t', shift::Ctrl)},
       "abc\x14"},
      {"ab", -1, true, {letter('v', shift::Ctrl), key(scan::Esc, 0x1B)}, "ab\x1b"},
      {"ab", -1, true, {letter('v', shift::Ctrl), key(scan::Enter, 0x0D)}, "ab\x0d"},
      {"ab", -1, true, {key(scan::F1), letter('a', shift::Alt)}, "ab"},  // no character typed
      {"ab", -1, true, {letter('b', shift::Ctrl)}, "ab"},                // other control codes do nothing
  };
  for (auto& c : cases) {
    for (auto k : c.keys) type(k);
    enter();
    EXPECT_EQ(edit(c.start, c.position, c.insert), c.result) << c.start << " " << c.result;
  }
}

TEST_F(LineInputTest, TheTextIsCutToItsCapacity) {
  typeText("abcdef");
  enter();
  // At the end of a full line further characters are dropped: e and f do not get in.
  EXPECT_EQ(edit("", -1, true, 4), "abcd");
  typeText("XY");
  enter();
  // Inserting inside a full line pushes the tail out instead: "abcd" becomes "Xabc", then "XYab".
  EXPECT_EQ(edit("abcd", 1, true, 4), "XYab");
  // Longer than any capacity: 255 at most, and the history keeps 128.
  typeText(std::string(300, 'q'));
  enter();
  // A capacity above 255 is held to 255. The history entry is shorter still, so a long command is
  // recalled only by its first 128 characters.
  EXPECT_EQ(edit("", -1, true, 1000), std::string(255, 'q'));
  EXPECT_EQ(history().back(), std::string(128, 'q'));
  // The three edits of this test accepted three different texts, so each has its own entry.
  EXPECT_EQ(f().state().historyCount, 3);
  EXPECT_EQ(f().state().waitKeyFlag, 0);  // nothing after the history touched
}

TEST_F(LineInputTest, LongTextScrollsInTheField) {
  // "Command: " leaves x0 = 10 and a field of 80 - 2 - 10 = 68 columns.
  std::string long100(100, 'a');
  // Repeating digits make a shift of the view by a single column visible in the comparison.
  for (int i = 0; i < 100; ++i) long100[i] = char('0' + i % 10);
  prompt();
  // No key is queued, so the editor draws the field, asks for its first key and is stopped there
  // with the field still on the screen.
  EXPECT_THROW((void)LineInput(f().screens(), f().state(), long100, 255), ScriptEnded);
  // With the cursor after the end of 100 characters, a field of 68 columns shows the last 68, from
  // offset 100 - 68 = 32.
  EXPECT_EQ(field(68), long100.substr(32, 68));
  EXPECT_EQ(video().cursorCol(), 1 + 10 + 68 - 1);  // after the end, 0-based
}

TEST_F(LineInputTest, HistoryRecallAFieldOfSixty) {
  std::string long100;
  for (int i = 0; i < 100; ++i) long100.push_back(char('a' + i % 26));
  setHistory({"short", long100});
  // One Up from the empty line brings the newest entry, which is the long one.
  press(scan::Up);
  enter();
  ClearMessageArea(f().screen);
  // edit() is not used here because its prompt would fix the field at 68 columns. Window column 18
  // is screen column 19, where the check below reads.
  MoveTo(f().screen, 18, 1);  // 80 - 2 - 18 = 60 columns
  std::string s;
  (void)LineInput(f().screens(), f().state(), s, 255);
  EXPECT_EQ(s, long100);
  EXPECT_EQ(text(2, 19, 60), long100.substr(40));
  // Accepting the newest entry again takes out the old copy and adds it at the same place, so the
  // order stays.
  EXPECT_EQ(history(), (std::vector<std::string>{"short", long100}));
}

TEST_F(LineInputTest, UpAndDownWalkTheHistory) {
  setHistory({"one", "two", "three"});
  press(scan::Up, 2);
  press(scan::Down);
  enter();
  // Two Ups go to "three" and "two", and Down goes back to "three". The recalled entry replaces
  // the typed text.
  EXPECT_EQ(edit("typed"), "three");
  press(scan::Up, 5);  // past the oldest: stays there
  enter();
  EXPECT_EQ(edit(), "one");
  // Accepting "one" moved it from the oldest place to the newest, so the single Up that follows
  // finds it first.
  EXPECT_EQ(history(), (std::vector<std::string>{"two", "three", "one"}));
  press(scan::Up);
  press(scan::Down, 3);  // Down on the newest does nothing
  enter();
  EXPECT_EQ(edit(), "one");
}

TEST_F(LineInputTest, UpWithoutHistoryDoesNothing) {
  press(scan::Up);
  press(scan::Down);
  enter();
  EXPECT_EQ(edit("mine"), "mine");
}

TEST_F(LineInputTest, HomeStartsTheHistoryWalkAgain) {
  setHistory({"one", "two"});
  press(scan::Up, 2);
  press(scan::Home);
  press(scan::Up);
  enter();
  // Without the Home, the third Up would stay on the oldest entry and give "one".
  EXPECT_EQ(edit(), "two");
}

// Calls AddToHistory directly. All older copies of the text go, not just the nearest: a, b, a with
// a new "a" leaves b, a. An empty text is recorded like any other.
TEST_F(LineInputTest, TheRulesOfEnter) {
  struct Case {
    std::vector<std::string> before;
    std::string text;
    std::vector<std::string> after;
  } cases[] = {
      {{}, "a", {"a"}},       {{"a", "b"}, "a", {"b", "a"}}, {{"a", "b", "a"}, "a", {"b", "a"}},
      {{"a"}, "", {"a", ""}}, {{"A"}, "a", {"A", "a"}},  // the comparison is exact
  };
  for (auto& c : cases) {
    // Setting the count directly replaces the history of the case before; leftover entries in
    // higher slots lie outside it.
    f().state().historyCount = std::uint8_t(c.before.size());
    for (std::size_t i = 0; i < c.before.size(); ++i) f().state().history[i] = c.before[i];
    AddToHistory(f().state(), c.text);
    EXPECT_EQ(history(), c.after) << c.text;
  }
}

// Two copies go and one comes in, so four entries become three and the others keep their order.
TEST_F(LineInputTest, SameTextTwiceKeepsOneEntryAtTheNewestPlace) {
  setHistory({"a", "b", "a", "c"});
  AddToHistory(f().state(), "a");
  EXPECT_EQ(history(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(f().state().history[3].size(), 0u);  // the freed slots are empty
  AddToHistory(f().state(), "");
  EXPECT_EQ(history(), (std::vector<std::string>{"b", "c", "a", ""}));
}

TEST_F(LineInputTest, AFullHistoryDropsItsOldest) {
  // Fills the slots with cmd0 to cmd31, so the next new text has to push out cmd0.
  for (int i = 0; i < 32; ++i) AddToHistory(f().state(), "cmd" + std::to_string(i));
  EXPECT_EQ(HistoryCount(f().state()), 32);
  AddToHistory(f().state(), "new");
  auto h = history();
  ASSERT_EQ(h.size(), 32u);
  EXPECT_EQ(h.front(), "cmd1");
  EXPECT_EQ(h.back(), "new");
  // Taking out the old cmd5 leaves 31 entries and so makes the room needed; cmd1 stays the oldest.
  AddToHistory(f().state(), "cmd5");  // an old copy goes instead of the oldest
  h = history();
  EXPECT_EQ(h.front(), "cmd1");
  EXPECT_EQ(h.back(), "cmd5");
  EXPECT_EQ(h.size(), 32u);
}

// The state block may hold a count or length beyond its arrays. A count of 200 reads as 32, which
// makes slot 31 the newest and the one that Up recalls; its length of 250 reads as 128. The
// unchanged waitKeyFlag shows that the write on Enter stayed inside the history.
TEST_F(LineInputTest, OutOfRangeCountsAndLengthsAreReadClamped) {
  f().state().historyCount = 200;
  f().state().history[31].len = 250;
  std::memset(f().state().history[31].data, 'z', 128);
  EXPECT_EQ(HistoryCount(f().state()), 32);
  press(scan::Up);
  enter();
  EXPECT_EQ(edit(), std::string(128, 'z'));
  EXPECT_EQ(f().state().historyCount, 32);
  EXPECT_EQ(f().state().waitKeyFlag, 0);
}

TEST_F(LineInputTest, HistorySurvivesARestart) {
  typeText("make");
  enter();
  edit();
  // The history lives in the state block and not in the filer object, so a new filer over the same
  // block finds it.
  start();  // the filer again, over the same state block
  EXPECT_EQ(history(), std::vector<std::string>{"make"});
  press(scan::Up);
  enter();
  EXPECT_EQ(edit(), "make");
}

TEST_F(LineInputTest, DoubleByteCharactersMoveAndGoWhole) {
  // Makes the machine a double-byte one; the fixture's default is single-byte, as a later test
  // relies on.
  start(80, 25, 932);
  const std::string kanji = "\x88\x9f";
  // Left over the kanji moves two columns; Backspace takes both bytes.
  type(key(scan::Left));
  type(key(scan::Left));
  type(letter('X'));
  enter();
  // From the end, the first Left passes b and the second passes both bytes of the pair, so X lands
  // before the pair and not inside it.
  EXPECT_EQ(edit("a" + kanji + "b"), "aX" + kanji + "b");
  type(key(scan::Left));
  type(key(scan::Backspace, 8));
  enter();
  EXPECT_EQ(edit("a" + kanji + "b"), "ab");
  type(key(scan::Right));
  type(key(scan::Right));
  type(letter('X'));
  enter();
  // Started on the a, two Rights pass the a and the whole pair, so X goes before the b.
  EXPECT_EQ(edit("a" + kanji + "b", 1), "a" + kanji + "Xb");
  type(key(scan::Right));
  type(key(scan::Del));
  enter();
  EXPECT_EQ(edit("a" + kanji + "b", 1), "ab");
}

// Ctrl+V puts its byte in as a typed character does: over a double-byte
// character in overwrite mode it takes both bytes' place, in insert mode
// it goes before it; moving past the character afterwards still steps
// over it whole.
TEST_F(LineInputTest, CtrlVOverDoubleByteCharacters) {
  start(80, 25, 932);
  const std::string kanji = "\x95\x5c";  // 表, a second byte of 5Ch
  struct Case {
    int position;
    bool insert;
    std::vector<Keystroke> keys;
    // The first expected result is written with octal \033 because a hex escape takes in every hex
    // digit after it: \x1b followed by b would be read as one number.
    std::string result;
  } cases[] = {
      {2, false, {letter('v', shift::Ctrl), key(scan::Esc, 0x1B)}, "a\033b"},
      {2, true, {letter('v', shift::Ctrl), key(scan::Esc, 0x1B)}, "a\x1b" + kanji + "b"},
      {2,
       true,
       {letter('v', shift::Ctrl), key(scan::Esc, 0x1B), key(scan::Right), letter('X')},
       "a\x1b" + kanji + "Xb"},
      {-1,
       true,
       {key(scan::Left), key(scan::Left), letter('v', shift::Ctrl), letter('t', shift::Ctrl)},
       "a\x14" + kanji + "b"},
      {-1,
       true,
       {key(scan::Backspace, 8), key(scan::Backspace, 8), letter('v', shift::Ctrl), key(scan::Del)},
       "a\x07"},
  };
  for (auto& c : cases) {
    for (auto k : c.keys) type(k);
    enter();
    // In the first case the one byte replaces the whole pair. Were only the first byte replaced,
    // the 5Ch would stay behind as a stray character before the b.
    EXPECT_EQ(edit("a" + kanji + "b", c.position, c.insert), c.result) << c.position;
  }
}

// A double-byte character typed in overwrite mode (its two bytes come as
// two keys) takes the place of one character, whole or single.
TEST_F(LineInputTest, OverwritingWithADoubleByteCharacterReplacesOne) {
  start(80, 25, 932);
  const std::string naka = "\x92\x86", mi = "\x90\x67", soto = "\x8A\x4F";
  struct Case {
    std::string text;
    std::vector<std::uint8_t> typed;
    std::string result;
  } cases[] = {
      {naka + mi + ".txt", {0x8A, 0x4F}, soto + mi + ".txt"},
      {"ab", {0x8A, 0x4F}, soto + "b"},
      {naka + mi, {0x8A, 0x4F, 'X'}, soto + "X"},
      {naka + mi, {0x8A, 0x4F, 0x8A, 0x4F}, soto + soto},
      {"a", {'x', 0x8A, 0x4F}, "x" + soto},
  };
  for (auto& c : cases) {
    // Scan code 0 with the byte as the character, one keystroke for each half of a pair.
    for (std::uint8_t b : c.typed) type(key(0, b));
    enter();
    EXPECT_EQ(edit(c.text, 1, false), c.result) << c.result;
  }
}

TEST_F(LineInputTest, LeftOverADoubleByteCharacterMovesTwoColumns) {
  start(80, 25, 932);
  // The literal is split because \x9fb would be read as a single hex escape. The bytes are a at 1,
  // the pair at 2 and 3, b at 4, and either half of the pair answers true.
  std::string s = "a\x88\x9f"
                  "b";
  EXPECT_TRUE(IsDoubleByteAt(f().doubleByte(), s, 2));
  EXPECT_TRUE(IsDoubleByteAt(f().doubleByte(), s, 3));
  EXPECT_FALSE(IsDoubleByteAt(f().doubleByte(), s, 4));
  EXPECT_FALSE(IsDoubleByteAt(f().doubleByte(), "a\x88", 2));  // a lone lead byte at the end
  prompt();
  type(key(scan::Left));
  type(key(scan::Left));
  EXPECT_THROW((void)LineInput(f().screens(), f().state(), s, 255), ScriptEnded);
  // After the end at column 14 (0-based): "b" back one, the kanji two.
  EXPECT_EQ(video().cursorCol(), 11);
}

TEST_F(LineInputTest, OnASingleByteMachineEveryByteIsACharacter) {
  EXPECT_FALSE(IsDoubleByteAt(f().doubleByte(),
                              "a\x88\x9f"
                              "b",
                              2));
  // The two Backspaces take the b and then only the byte 9Fh, leaving 88h in the text, since no
  // bytes are paired here.
  type(key(scan::Backspace, 8));
  type(key(scan::Backspace, 8));
  enter();
  EXPECT_EQ(edit("a\x88\x9f"
                 "b"),
            "a\x88");
}

TEST_F(LineInputTest, TheInsertModeShowsInTheCursorShape) {
  std::string s;
  prompt();
  // Stopping the editor at its key wait keeps the cursor shape of the edit; a finished edit would
  // have hidden the cursor.
  EXPECT_THROW((void)LineInput(f().screens(), f().state(), s, 255), ScriptEnded);
  EXPECT_EQ(video().cursorShape(), cursor_shape::Block);
  // Ins is read first and switches to overwrite mode, then the script runs out with the new shape
  // showing.
  type(key(scan::Ins));
  prompt();
  EXPECT_THROW((void)LineInput(f().screens(), f().state(), s, 255), ScriptEnded);
  EXPECT_EQ(video().cursorShape(), cursor_shape::Underline);
}

TEST_F(LineInputTest, TabShowsTheDosScreenUntilAKey) {
  video().writeCell(10, 10, 'D', 0x07);
  // The D goes into the saved DOS screen, and the F written over it afterwards makes the two
  // screens differ, so the check at the end can tell which one came back.
  SaveDosScreen(f().screens());
  video().writeCell(10, 10, 'F', 0x0F);
  typeText("ab");
  type(key(scan::Tab, 9));
  type(letter('z'));  // the key that brings the filer back
  typeText("c");
  enter();
  // The z only ends the DOS screen and is not added to the text.
  EXPECT_EQ(edit(), "abc");
  EXPECT_FALSE(video().dosScreenShown());
  // writeCell counts rows and columns from 0, cell() from 1, so this is the cell written above as
  // 10, 10.
  EXPECT_EQ(cell(11, 11).ch, 'F');
  EXPECT_EQ(field(3), "abc");
}

TEST_F(LineInputTest, EnterPutsTheHelpAway) {
  typeText("a");
  // End is the help key. The b typed after it still goes into the line while the help is up.
  type(key(scan::End));
  typeText("b");
  enter();
  EXPECT_EQ(edit(), "ab");
  EXPECT_FALSE(screenHas("MACRO CHARACTERS"));
  EXPECT_EQ(field(2), "ab");
}

TEST_F(LineInputTest, TheHelpStaysWhileEditing) {
  type(key(scan::End));
  typeText("x");
  prompt();
  std::string s;
  EXPECT_THROW((void)LineInput(f().screens(), f().state(), s, 255), ScriptEnded);
  EXPECT_TRUE(screenHas("MACRO CHARACTERS ---"));
  EXPECT_EQ(text(6, 44, 4), "HELP");
  EXPECT_EQ(text(7, 44, 20), "MACRO CHARACTERS ---");
  EXPECT_EQ(text(8, 44, 32), " $C .. Current file or directory");
  EXPECT_EQ(text(20, 44, 14), " %EnvName% .. ");
  EXPECT_EQ(text(21, 44, 30), "          Environment variable");
  EXPECT_EQ(field(1), "x");
  // Drawing the help must leave the console window on the message area, or the typing that follows
  // would land in the help box.
  EXPECT_EQ(f().console.window, (ScreenRect{2, 2, 79, 4}));
}

TEST_F(LineInputTest, HelpGoesAwayWithTheSecondPress) {
  type(key(scan::End));
  type(key(scan::End));
  typeText("q");
  prompt();
  std::string s;
  EXPECT_THROW((void)LineInput(f().screens(), f().state(), s, 255), ScriptEnded);
  EXPECT_FALSE(screenHas("MACRO CHARACTERS"));
  EXPECT_EQ(field(1), "q");
}

// Expected outcome of one key. Both flags false stands for Answer::No, so the two comparisons
// below pin down all three answers.
struct YesNoCase {
  Keystroke key;
  bool yes, abort;
};

TEST_F(ConsoleTest, AskYesNoAnswers) {
  const YesNoCase cases[] = {
      {letter('y'), true, false},
      {letter('Y', shift::LeftShift), true, false},
      {key(scan::Enter, 0x0D), true, false},
      {letter('n'), false, false},
      {letter('N', shift::LeftShift), false, false},
      {key(scan::Space, ' '), false, false},
      {key(scan::Esc, 0x1B), false, true},
  };
  for (const auto& c : cases) {
    type(c.key);
    Answer answer = AskYesNo(f().screen);
    EXPECT_EQ(answer == Answer::Yes, c.yes);
    EXPECT_EQ(answer == Answer::Esc, c.abort);
    EXPECT_EQ(video().cursorShape(), cursor_shape::Hidden);
  }
}

TEST_F(ConsoleTest, AskYesNoBeepsAtOtherKeys) {
  type(letter('x'));
  type(key(scan::F1));
  type(letter('y'));
  int beeps = keyboard().beeps();
  EXPECT_EQ(AskYesNo(f().screen), Answer::Yes);
  // The x and F1 beep once each and the question goes on waiting; y ends it without a beep.
  EXPECT_EQ(keyboard().beeps(), beeps + 2);
}

// Menu tests over one popup, opened once by the constructor. lines() must fill the list before
// choose() runs, as it also sets the last line passed to the menu.
class ChooseTest : public ConsoleTest {
 protected:
  ChooseTest() {
    list_.item[0] = "TITLE";
    OpenPopup(f().screen, kWindow1);
  }
  void lines(int n) {
    // Starts at 1 because item 0 is the title. Each line is 11 characters wide, the width that
    // row() reads back.
    for (int k = 1; k <= n; ++k) {
      char buf[40];
      std::snprintf(buf, sizeof buf, " line %04d ", k);
      list_.item[k] = buf;
    }
    last_ = n;
  }
  // Keys, then a key that ends the menu.
  int choose(std::initializer_list<Keystroke> keys, int cursor = 1, int first = 1) {
    for (auto k : keys) type(k);
    // A plain letter ends the menu and leaves the cursor where the earlier keys put it, whereas
    // Esc would turn it into 0.
    type(letter('q'));
    ChooseFromList(f().screen, list_, first, last_, cursor, mods_, key_);
    return cursor;
  }
  // Popup over window 1: items in column 4, item k of a page on row 6 + row.
  std::string row(int r) { return text(6 + r - 1, 4, 11); }

  ChoiceList list_;
  int last_ = 0;
  std::uint8_t mods_ = 0, key_ = 0;
};

TEST_F(ChooseTest, FifteenLinesHaveOnePage) {
  lines(15);
  // With 15 lines there is no second page, so PgDn leaves the bar where it is and does not jump to
  // the last line.
  EXPECT_EQ(choose({key(scan::PgDn)}), 1);
  EXPECT_EQ(choose({key(scan::Down, 0), key(scan::Down)}, 14), 15);
  EXPECT_EQ(choose({key(scan::Up)}, 1), 1);
}

TEST_F(ChooseTest, SixteenLinesPageForwardAndBack) {
  lines(16);
  EXPECT_EQ(choose({key(scan::PgDn)}), 16);
  // row(1) is the title, so row(2) is the first line of the page, on screen row 7, and row(16) the
  // fifteenth.
  EXPECT_EQ(row(2), " line 0016 ");
  EXPECT_EQ(row(3), "           ");  // no line of the first page stays
  EXPECT_EQ(choose({key(scan::PgUp)}, 16), 1);
  EXPECT_EQ(row(2), " line 0001 ");
  EXPECT_EQ(row(16), " line 0015 ");
}

TEST_F(ChooseTest, MovingOverAPageEdgeDrawsTheOtherPage) {
  lines(40);
  EXPECT_EQ(choose({key(scan::Down)}, 15), 16);
  EXPECT_EQ(row(2), " line 0016 ");
  EXPECT_EQ(choose({key(scan::Up)}, 16), 15);
  EXPECT_EQ(row(16), " line 0015 ");
  EXPECT_EQ(choose({key(scan::PgDn), key(scan::PgDn), key(scan::PgDn)}, 3), 31);
  EXPECT_EQ(choose({key(scan::PgUp)}, 20, 10), 10);  // not above the first line
}

TEST_F(ChooseTest, TheTitleTheBarAndTheColours) {
  lines(3);
  EXPECT_EQ(choose({key(scan::Down)}), 2);
  EXPECT_EQ(text(6, 4, 5), "TITLE");
  EXPECT_EQ(cell(6, 4).attr, 0x0E);
  EXPECT_EQ(cell(8, 5).attr, 0x70);  // the bar on line 2
  EXPECT_EQ(cell(7, 5).attr, 0x0F);
}

TEST_F(ChooseTest, EscGivesZeroOtherKeysComeBackWithModifiers) {
  lines(5);
  type(key(scan::Esc, 0x1B));
  int cursor = 3;
  ChooseFromList(f().screen, list_, 1, last_, cursor, mods_, key_);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(key_, 0x1B);
  type(letter('d', shift::Alt));
  cursor = 3;
  ChooseFromList(f().screen, list_, 1, last_, cursor, mods_, key_);
  // Alt+D ends the menu without moving the bar, and the caller gets the plain letter with the
  // modifier value apart.
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(key_, 'd');
  EXPECT_EQ(mods_, 8);
}

// With the switch off Ctrl+X ends the menu like any other key; with it on the same key moves the
// bar down one line, from 1 to 2, and the q of choose() ends the menu.
TEST_F(ChooseTest, DiamondKeysMoveWhenSwitchedOn) {
  lines(5);
  type(letter('x', shift::Ctrl));
  int cursor = 1;
  ChooseFromList(f().screen, list_, 1, last_, cursor, mods_, key_);
  EXPECT_EQ(key_, 'x');
  EXPECT_EQ(mods_, 4);
  f().settings.switches[sw::DiamondKeys] = 1;
  EXPECT_EQ(choose({letter('x', shift::Ctrl)}), 2);
}

}  // namespace
}  // namespace kd::console_test
