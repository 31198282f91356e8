// CHANGE SWITCHES and CHANGE OPTIONS: the switch lines and their toggles,
// the ways out of the menu, the four option dialogs and the copy-option
// input with "Invalid number.".
#include "messages/messages.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Opens the switch and option menus with keys and checks what they draw and what they leave in the
// filer's settings. When the keys run out inside a menu or dialog, it is still on the screen, and
// the tests of the drawn text read it there. Each run starts at the windows again, with the state
// file of the run before, so a test with two runs types the menu key anew in the second.
class Menus : public Scenario {
 protected:
  Menus() {
    makeFile("c/D/A.TXT");
    startIn("c/D");
    writeKdDef(std::string(kBasicKdDef) + "035 K\r\n036 Y\r\n");
  }
  // Valid only after run, and only until the next one, which destroys the filer and builds
  // another. Copy a value out to compare it across runs.
  const Settings& settings() { return filer().settings; }
  static Keystroke enter() { return key(scan::Enter, '\r'); }
  static Keystroke esc() { return key(scan::Esc, 0x1B); }
};

struct Toggle {
  char key;
  int number;
};

class SwitchToggles : public Menus, public ::testing::WithParamInterface<Toggle> {};

TEST_P(SwitchToggles, FlipTheirSwitch) {
  // Opens and leaves the menu without a change, to learn the switch's starting value. The test
  // then holds for switches that start on as well as off.
  type({letter('k'), esc()});
  run();
  bool before = settings().on(GetParam().number);
  type({letter('k'), letter(GetParam().key), esc()});
  run();
  EXPECT_NE(settings().on(GetParam().number), before);
}

// The lettered switches are listed in both cases because either case must work. The key becomes
// part of the test name, so it has to be a letter or digit.
INSTANTIATE_TEST_SUITE_P(Keys, SwitchToggles,
                         ::testing::Values(Toggle{'1', sw::Click}, Toggle{'2', sw::SortDirectory},
                                           Toggle{'3', sw::CursorType}, Toggle{'4', sw::UseTemporaryBatch},
                                           Toggle{'5', sw::DiamondKeys}, Toggle{'6', sw::CylindricScroll},
                                           Toggle{'7', sw::FastScroll}, Toggle{'8', sw::CommandMessage},
                                           Toggle{'9', sw::CommandBeep}, Toggle{'0', sw::ShowMacroExpansion},
                                           Toggle{'l', sw::FollowDisk}, Toggle{'L', sw::FollowDisk},
                                           Toggle{'t', sw::RemoveToTrash}, Toggle{'T', sw::RemoveToTrash}),
                         [](const auto& info) { return std::string("Key") + info.param.key; });

TEST_F(Menus, TheSwitchMenuStaysOpenAndShowsTheNewState) {
  type({letter('k'), letter('7')});
  run();  // the script ends while the menu waits
  EXPECT_TRUE(screenHas("Change Switches"));
  EXPECT_TRUE(screenHas("   Switches ----"));
  EXPECT_TRUE(screenHas(" 7 .. fast scroll mode PAGE"));
  EXPECT_TRUE(screenHas(" 3 .. Cursor type UNDERLINE"));
  EXPECT_TRUE(screenHas(" 4 .. Use tempolary batch file OFF"));
  EXPECT_TRUE(screenHas("Hit Keys ... "));
}

TEST_F(Menus, FastScrollShowsFastFirst) {
  type(letter('k'));
  run();
  EXPECT_TRUE(screenHas(" 7 .. fast scroll mode FAST"));
  EXPECT_TRUE(screenHas(" 1 .. Click OFF"));
  EXPECT_TRUE(screenHas(" L .. Live view OFF T .. Trash OFF"));
}

// The line of the two lettered switches is no wider than the widest
// switch line, so it stays inside the box.
TEST_F(Menus, TheLetteredSwitchesLineFitsTheBox) {
  std::size_t widest = tr(" 4 .. Use tempolary batch file ").size() + 3;
  EXPECT_LE(tr(" L .. Live view ").size() + 3 + tr(" T .. Trash ").size() + 3, widest);
}

TEST_F(Menus, TheLetteredSwitchesShowTheirNewState) {
  type({letter('k'), letter('t')});
  run();
  // The blank after ON is part of the check: ON is one shorter than OFF, and the last F of the old
  // state must not stay on the screen.
  EXPECT_TRUE(screenHas(" L .. Live view OFF T .. Trash ON "));
}

// The last case goes ten Downs from the first switch and presses Enter, which must close the menu
// instead of flipping a switch. The file name on the screen shows that the listing is back.
TEST_F(Menus, WaysOutOfTheSwitchMenu) {
  for (auto keys :
       {std::vector<Keystroke>{letter('k'), esc()}, std::vector<Keystroke>{letter('k'), letter('q')},
        std::vector<Keystroke>{letter('k'), letter('Q', shift::LeftShift)},
        std::vector<Keystroke>{letter('k'), key(scan::Down), key(scan::Down), key(scan::Down),
                               key(scan::Down), key(scan::Down), key(scan::Down), key(scan::Down),
                               key(scan::Down), key(scan::Down), key(scan::Down), enter()}}) {
    for (auto k : keys) type(k);
    run();
    EXPECT_FALSE(screenHas("Change Switches"));
    EXPECT_TRUE(screenHas("A       .TXT"));
  }
}

TEST_F(Menus, EnterOnASwitchLineTogglesIt) {
  // The cursor starts on switch 1, so one Down is enough for switch 2.
  type({letter('k'), key(scan::Down), enter(), esc()});  // line 3: sort directory
  run();
  EXPECT_TRUE(settings().on(sw::SortDirectory));
}

TEST_F(Menus, OptionsMenuLines) {
  type(letter('y'));
  run();
  EXPECT_TRUE(screenHas("Change Options"));
  EXPECT_TRUE(screenHas(" 1 .. SORT OPTION"));
  EXPECT_TRUE(screenHas(" 2 .. FILE COMPARE OPTION"));
  EXPECT_TRUE(screenHas(" 3 .. BATCH HEADDER"));
  EXPECT_TRUE(screenHas(" 4 .. COPY OPTION"));
}

TEST_F(Menus, SortDialogExplainsAndAppends) {
  type({letter('y'), letter('1')});
  run();
  EXPECT_TRUE(screenHas("Set Sort Option ----"));
  EXPECT_TRUE(screenHas(" t,T .. sort by time stump"));
  EXPECT_TRUE(screenHas("Option: YVDen"));
  // The first run ended inside the dialog and stored nothing new. This one opens it again, and the
  // t goes after the text already there: YVDen becomes YVDent.
  type({letter('y'), letter('1'), letter('t'), enter()});
  run();
  EXPECT_EQ(settings().option(opt::SortOrder).str(), "YVDent");
}

// Esc keeps the edited text here: u goes after fn and fnu is stored. The copy-option input
// differs, as its ThreeWithEsc case goes back to 1.
TEST_F(Menus, CompareDialogByEnterKeepsWhatWasTypedBeforeEsc) {
  type({letter('y'), key(scan::Down), enter(), letter('u'), esc()});
  run();
  EXPECT_EQ(settings().option(opt::CompareOptions).str(), "fnu");
}

TEST_F(Menus, BatchHeaderDialog) {
  type({letter('y'), letter('3')});
  typeText("set -e");
  type(enter());
  run();
  EXPECT_EQ(settings().option(opt::BatchHeader).str(), "set -e");
}

// One case of the copy-option input: option is the number stored afterwards, and invalid tells
// whether row 2 must show the message.
struct CopyInput {
  const char* name;
  std::vector<Keystroke> keys;  // typed in the copy-option input
  int option;
  bool invalid;
};

class CopyOptionInput : public Menus, public ::testing::WithParamInterface<CopyInput> {};

TEST_P(CopyOptionInput, SetsOrKeepsTheOption) {
  type({letter('y'), letter('4')});
  for (auto k : GetParam().keys) type(k);
  run();
  EXPECT_EQ(settings().number(num::CopyOption), GetParam().option);
  // Compares two truth values, so a message that appears for a good number fails the test too.
  EXPECT_EQ(rowText(2).find("Invalid number.") != std::string::npos, GetParam().invalid);
}

// The input opens with 1, and the first digit typed replaces it: 0 gives 0, not 10. A refused
// entry leaves 1 stored. The slash is the character just before 0 in ASCII, so it tests the lower
// bound of the digit check.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyOptionInput,
    ::testing::Values(CopyInput{"ThreeWithEnter", {letter('3'), key(scan::Enter, '\r')}, 3, false},
                      CopyInput{"ThreeWithEsc", {letter('3'), key(scan::Esc, 0x1B)}, 1, false},
                      CopyInput{"SevenIsInvalid", {letter('7'), key(scan::Enter, '\r')}, 1, true},
                      CopyInput{"BelowZeroIsInvalid", {letter('/'), key(scan::Enter, '\r')}, 1, true},
                      CopyInput{"EmptiedIsInvalid", {key(scan::Del), key(scan::Enter, '\r')}, 1, true},
                      CopyInput{"ZeroOverwrites", {letter('0'), key(scan::Enter, '\r')}, 0, false},
                      CopyInput{"FourRenames", {letter('4'), key(scan::Enter, '\r')}, 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menus, CopyDialogExplains) {
  type({letter('y'), letter('4')});
  run();
  EXPECT_TRUE(screenHas("Set Copy Option ----"));
  EXPECT_TRUE(screenHas(" 4 .. rename source file & copy"));
  EXPECT_TRUE(screenHas("Option: 1"));
}

}  // namespace
}  // namespace kd::scenario
