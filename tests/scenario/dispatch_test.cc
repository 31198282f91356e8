// Key dispatch: unbound keys, the silent row, the confirmation, the
// movement codes that cannot be bound, the diamond keys and the external
// lookup with its file masks.
#include "app/dispatch.h"

#include <array>
#include <string_view>

#include "model/accessors.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Fixture for the key dispatch tests. The constructor builds the tree, starts in C:\D and writes a
// first KD.DEF, so a test that needs other rows calls settings() again before run(). Each test
// queues keys with type(), and run() then plays them through the filer until the script is used
// up.
class Dispatch : public Scenario {
 protected:
  // Row numbers in the tests follow from this tree: ".." is row 1, SUB row 2, B.DOC row 3 and
  // A.TXT row 4. Adding an entry here shifts the expected cursor rows below.
  Dispatch() {
    makeDir("c/D/SUB");
    makeFile("c/D/A.TXT", "a");
    makeFile("c/D/B.DOC", "b");
    startIn("c/D");
    settings("");
  }
  // Sorted: "..", SUB, B.DOC, A.TXT (by extension); the cursor starts on SUB.
  void settings(const std::string& extra) { writeKdDef(std::string(kBasicKdDef) + "802 +\r\n" + extra); }
  // The three rows are joined without a separator, which is enough to show that a text is absent.
  std::string messageArea() { return rowText(2) + rowText(3) + rowText(4); }
};

TEST_F(Dispatch, AnUnboundKeyBeepsAndChangesNothing) {
  type(letter('k'));
  run();
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(path(kWindow1), "C:\\D\\");
  // Row 2 is SUB, where the cursor started, so the key moved nothing.
  EXPECT_EQ(cursorRow(kWindow1), 2);
}

// Z belongs to internal row 4, which has a key but no name. The row still counts as a match, so
// the beep for unbound keys must not sound.
TEST_F(Dispatch, TheSilentRowTakesItsKeyWithoutABeep) {
  type(letter('z'));
  run();
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Dispatch, AKeyWithoutACodeBeepsAndNeverReachesTheEnterCommand) {
  type(key(0x3A));  // Caps Lock: KEYTABLE has no code for it
  run();
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(path(kWindow1), "C:\\D\\");  // Enter on SUB would have entered it
}

// Row 0 is the nameless first row of the command table. With the cursor on SUB it enters that
// directory, and the window's path gains "SUB\".
TEST_F(Dispatch, EnterRunsRowZero) {
  type(key(scan::Enter, '\r'));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\D\\SUB\\");
}

// A row with the confirm flag asks first: the answer decides, a declined
// command does not beep, and its question is cleared.
struct ConfirmCase {
  // Becomes the last part of the test's name through the generator lambda of the suite below, so
  // it must be unique and made of letters, digits or underscores.
  const char* name;
  std::vector<Keystroke> answer;  // empty: the script ends while it asks
  // Whether MARK FILES gets to mark SUB, the entry under the cursor.
  bool runs;
};

class Confirmation : public Dispatch, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(Confirmation, AsksBeforeTheCommandAndTheAnswerDecides) {
  const ConfirmCase& c = GetParam();
  // The "!" after the row number is the confirm flag; without it Space would mark at once and the
  // answer keys would go to the dispatcher as commands.
  settings("016! [SPC]\r\n");
  type(key(scan::Space, ' '));
  for (Keystroke k : c.answer) type(k);
  run();
  // The mark is read from the listing itself, so a command that ran despite a refusal shows up
  // here even if the screen looks right.
  EXPECT_EQ(markedInListing(kWindow1), c.runs ? std::vector<std::string>{"SUB"} : std::vector<std::string>{});
  EXPECT_EQ(beeps(), 0);
  // With no answer queued the run stops inside the question, so its text must still be on the
  // screen: the command's name on row 2, the prompt on row 3.
  if (c.answer.empty()) {
    EXPECT_NE(rowText(2).find("--- MARK FILES ...."), std::string::npos);
    EXPECT_NE(rowText(3).find("Last chance to stop. Execute? ([y]/n)? "), std::string::npos);
  } else if (!c.runs) {
    EXPECT_EQ(messageArea().find("Last chance"), std::string::npos);  // cleared
  }
}

// Enter takes the [y] default and counts as yes. Any of the other keys tried, even Space, which is
// the command's own key, declines.
INSTANTIATE_TEST_SUITE_P(Dispatch, Confirmation,
                         ::testing::Values(ConfirmCase{"Waiting", {}, false},
                                           ConfirmCase{"Yes", {letter('y')}, true},
                                           ConfirmCase{"Enter", {key(scan::Enter, 0x0D)}, true},
                                           ConfirmCase{"No", {letter('n')}, false},
                                           ConfirmCase{"Space", {key(scan::Space, ' ')}, false},
                                           ConfirmCase{"Esc", {key(scan::Esc, 0x1B)}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// REMOVE FILES asks whether to move to the trash when that is what it does.
TEST_F(Dispatch, TheRemovalQuestionSaysWhenTheEntriesGoToTheTrash) {
  for (const char* trash : {"831 +\r\n", "831 -\r\n"}) {
    settings(std::string("020! D\r\n") + trash);
    forgetState();
    type(letter('d'));  // the script ends while it asks
    run();
    bool on = trash[4] == '+';
    EXPECT_NE(rowText(2).find(on ? "--- REMOVE FILES to the trash ...." : "--- REMOVE FILES ...."),
              std::string::npos)
        << rowText(2);
    EXPECT_TRUE(std::filesystem::exists(host("c/D/SUB")));
  }
}

// The script ends at the confirmation, which leaves the command unfinished and its message still
// on row 25, where the test can read it.
TEST_F(Dispatch, CommandExecutingShowsWhileACommandRuns) {
  settings("812 +\r\n016! [SPC]\r\n");
  type(key(scan::Space, ' '));
  run();
  EXPECT_NE(rowText(25).find("   * Command executing *"), std::string::npos);
}

// The same 812 switch, but no row with the confirm flag is added, so no question holds the message
// on the screen when the run ends.
TEST_F(Dispatch, CommandExecutingIsGoneAfterTheCommand) {
  settings("812 +\r\n");
  type(key(scan::Space, ' '));
  run();
  EXPECT_EQ(rowText(25).find("Command executing"), std::string::npos);
}

TEST_F(Dispatch, MovementCodesCannotBeBound) {
  settings("016 \x05\r\n");  // the code of Up, bound to MARK FILES
  type(key(scan::Up));
  run();
  // Up kept its meaning and went from SUB on row 2 to ".." on row 1.
  EXPECT_EQ(cursorRow(kWindow1), 1);
  EXPECT_TRUE(markedInListing(kWindow1).empty());
}

TEST_F(Dispatch, DiamondKeysMoveAndCannotBeBound) {
  // 808 switches the diamond keys on. Row 016 then tries to take Ctrl-X, one of them, for MARK
  // FILES.
  settings("808 +\r\n016 ^X\r\n");
  type({letter('x', shift::Ctrl), letter('x', shift::Ctrl)});
  run();
  // Two presses, each one row down: 2 to 3 to 4. Had the binding won, SUB would be marked instead.
  EXPECT_EQ(cursorRow(kWindow1), 4);
  EXPECT_TRUE(markedInListing(kWindow1).empty());
}

// Counterpart of the test above: the same 016 row without 808 makes Ctrl-X run MARK FILES on SUB.
TEST_F(Dispatch, WithoutDiamondKeysCtrlXIsAnOrdinaryBinding) {
  settings("016 ^X\r\n");
  type(letter('x', shift::Ctrl));
  run();
  EXPECT_EQ(markedInListing(kWindow1), (std::vector<std::string>{"SUB"}));
}

// With no command execution yet, the row that ran shows in waitKeyFlag.
TEST_F(Dispatch, ExternalRowsWithAMaskThatDoesNotMatchArePassedOver) {
  // Both rows have the key F and are tried in order. Only 101 carries "!", which for an external
  // row shows as waitKeyFlag 1, so the flag tells which of the two was taken.
  settings("101! F .TXT text only\r\n102 F anything\r\n");
  // Two steps down from SUB reach A.TXT, which fits the mask of row 101, so the search stops there
  // and never gets to 102.
  type({key(scan::Down), key(scan::Down), letter('f')});  // A.TXT
  run();
  EXPECT_EQ(state().waitKeyFlag, 1);
  EXPECT_EQ(beeps(), 0);
  // Cleared by hand, so that a 1 after the second run could only come from that run.
  state().waitKeyFlag = 0;

  // The second run resumes on A.TXT, so one step up is B.DOC. The mask .TXT rejects it and the
  // search goes on to row 102, which has no mask and no "!".
  type({key(scan::Up), letter('f')});  // B.DOC
  run();
  EXPECT_EQ(state().waitKeyFlag, 0);
  EXPECT_EQ(beeps(), 1);  // the resumed start's "Command beep" only
}

// SUB does not fit .TXT and no later row has the key F, so the search runs out and F is treated
// like an unbound key.
TEST_F(Dispatch, AnExternalRowWithoutAMatchingFileBeeps) {
  settings("101! F .TXT text only\r\n");
  type(letter('f'));  // on SUB
  run();
  EXPECT_EQ(beeps(), 1);
  EXPECT_EQ(state().waitKeyFlag, 0);
}

// The names users bind and see, by row; the two spellings included.
constexpr std::array<std::string_view, kInternalCommands> kRowNames = {"",
                                                                       "QUIT",
                                                                       "SHOW DOS PLANE",
                                                                       "SHELL",
                                                                       "",
                                                                       "HELP",
                                                                       "EXCANGE WINDOW",
                                                                       "COPY WINDOW",
                                                                       "ROOT DIR.",
                                                                       "SET EXIT-PATH",
                                                                       "JUMP TO EXIT-PATH",
                                                                       "CHANGE DRIVE",
                                                                       "MAKE DIR.",
                                                                       "PARENT DIR.",
                                                                       "CHOICE DIR.",
                                                                       "REWRITE DISP.",
                                                                       "MARK FILES",
                                                                       "REVERSE MARKS",
                                                                       "MARK ALL FILES",
                                                                       "COPY FILES",
                                                                       "REMOVE FILES",
                                                                       "MOVE FILES",
                                                                       "RENAME FILES",
                                                                       "CHOICE PATH MASK",
                                                                       "SET PATH MASK",
                                                                       "CLEAR WINDOW",
                                                                       "FILE INFO.",
                                                                       "SET FILE ATTR.",
                                                                       "SET TIME STUMP",
                                                                       "VIEW FILE",
                                                                       "MARK BACKWARD",
                                                                       "TOP/BOTTOM",
                                                                       "INCREMENTAL SRCH.",
                                                                       "SKIP SEARCH",
                                                                       "COMPARE FILES",
                                                                       "CHANGE SWITCHES",
                                                                       "CHANGE OPTIONS",
                                                                       "CHOICE MARK"};

// The name of every row as a user meets it: the help lists it beside the
// key KD.DEF gave the row by its number, and a row bound with "!" names
// itself before the last chance to stop.
class CommandTable : public Scenario {
 protected:
  CommandTable() {
    makeFile("c/D/A.TXT", "a");
    startIn("c/D");
  }
  static std::string Row(int row) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", row);
    return number;
  }
  // Window 2's popup, where the help shows over window 1.
  std::string popupRow(int r) { return rowText(6 + r).substr(43, 34); }
};

TEST_F(CommandTable, TheHelpListsEveryNamedRowBesideItsKey) {
  const std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // row r gets keys[r - 1]
  std::string kdDef = "812 -\r\n819 -\r\n";
  for (int row = 1; row < kInternalCommands; ++row)
    kdDef += Row(row) + " " + keys[std::size_t(row - 1)] + "\r\n";
  writeKdDef(kdDef);
  std::array<std::string, kInternalCommands> shown;  // the popup line that names the row
  for (int page = 1; page <= 3; ++page) {
    type(letter('e'), page);  // row 5, HELP; again turns the page
    run();
    for (int r = 1; r <= 15; ++r)
      for (int row = 1; row < kInternalCommands; ++row) {
        std::string_view name = kRowNames[std::size_t(row)];
        std::string line = popupRow(r);
        if (!name.empty() && line.substr(15, name.size() + 1) == std::string(name) + " ")
          shown[std::size_t(row)] = line;
      }
  }
  for (int row = 1; row < kInternalCommands; ++row) {
    if (kRowNames[std::size_t(row)].empty()) continue;
    EXPECT_EQ(shown[std::size_t(row)].substr(0, 2), std::string(" ") + keys[std::size_t(row - 1)])
        << kRowNames[std::size_t(row)];
  }
}

TEST_F(CommandTable, ARowBoundWithConfirmationNamesItselfFirst) {
  for (int row = 1; row < kInternalCommands; ++row) {
    std::string_view name = kRowNames[std::size_t(row)];
    if (name.empty()) continue;
    writeKdDef(std::string(kBasicKdDef) + Row(row) + "! [F12]\r\n");
    type(key(scan::F12));
    run();  // the script ends at the question
    EXPECT_TRUE(screenHas("--- " + std::string(name) + " ....")) << "row " << row;
    EXPECT_TRUE(screenHas("Last chance to stop")) << "row " << row;
  }
}

}  // namespace
}  // namespace kd::scenario
