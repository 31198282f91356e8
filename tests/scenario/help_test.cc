// HELP: the three pages of internal commands, the external commands with
// mask and title, the ways out, and command keys run from a page.
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Fixture for the help popup. Its rows give one command two keys (V and ^[F01]) and cover the
// external forms: with a title, with a mask and no title, and with a title too long for its field.
class HelpScreens : public Scenario {
 protected:
  HelpScreens() {
    makeFile("c/D/A.TXT", "text of a\n");
    startIn("c/D");
    writeKdDef(std::string(kBasicKdDef) + "005 [HELP]\r\n"
                                          "029 V ^[F01]\r\n"
                                          "101 E \"edit\" vi $C\r\n"
                                          "102 F .TXT a-command-line-longer-than-the-field $C\r\n"
                                          "103 G \"a title longer than twenty-one\" true\r\n");
  }
  // The key bound as [HELP] in row 005 is End on the keyboard.
  static Keystroke helpKey() { return key(scan::End); }
  // The popup's text area: window 2's popup, columns 44 to 77, rows 7 to 21.
  std::string popupRow(int r) { return rowText(6 + r).substr(43, 34); }
  // Each row ends in a newline, so popupHas() cannot find a text that merely spans two rows.
  std::string popupText() {
    std::string s;
    for (int r = 1; r <= 15; ++r) s += popupRow(r) + "\n";
    return s;
  }
  bool popupHas(std::string_view text) { return popupText().find(text) != std::string::npos; }
};

TEST_F(HelpScreens, FirstPageOfInternalCommands) {
  type(helpKey());
  run();
  EXPECT_EQ(rowText(6).substr(43, 4), "HELP");
  EXPECT_EQ(popupRow(1).substr(0, 18), "INNER COMMANDS ---");
  // Key field and name fill the 34 columns: 15 characters before the name, 4 for QUIT, 15 blanks
  // after it.
  EXPECT_EQ(popupRow(2), " Q  \xFF" + std::string(10, ' ') + "QUIT" + std::string(15, ' '));
  EXPECT_TRUE(popupHas("CHOICE DIR."));
  // Rows 1 to 14 without the nameless row 4 are 13 commands, which fit exactly between the heading
  // on row 1 and the prompt on row 15. Row 15, REWRITE DISP., therefore opens the next page.
  EXPECT_FALSE(popupHas("REWRITE DISP."));
  EXPECT_EQ(popupRow(15).substr(0, 12), "Hit HELP Key");
}

TEST_F(HelpScreens, ThreePagesOfInternalCommandsThenTheExternalOnes) {
  // Each run starts with the help closed, so the count includes the press that opens it: 2 shows
  // the second page, 3 the third, 4 the external commands.
  type(helpKey(), 2);
  run();
  EXPECT_TRUE(popupHas("REWRITE DISP."));
  EXPECT_TRUE(popupHas("SET TIME STUMP"));
  EXPECT_FALSE(popupHas("VIEW FILE"));
  type(helpKey(), 3);
  run();
  EXPECT_TRUE(popupHas(" V ^[F01]      VIEW FILE"));
  EXPECT_TRUE(popupHas("CHOICE MARK"));
  type(helpKey(), 4);
  run();
  EXPECT_EQ(popupRow(1).substr(0, 16), "EXT COMMANDS ---");
  EXPECT_EQ(popupRow(2).substr(0, 16), " E          edit");
  // A row without a title shows its command line instead, cut to the 21 characters that fit from
  // the thirteenth column on.
  EXPECT_EQ(popupRow(3).substr(0, 34), " F     .TXT a-command-line-longer ");
  EXPECT_EQ(popupRow(4).substr(0, 34), " G          a title longer than   ");
}

TEST_F(HelpScreens, EmptyRowsAreNotListed) {
  type(helpKey());
  run();
  EXPECT_FALSE(popupHas("Z  \xFF"));  // row 4 has a key but no name
}

TEST_F(HelpScreens, EscClosesTheHelp) {
  type({helpKey(), key(scan::Esc, 0x1B)});
  run();
  EXPECT_FALSE(screenHas("INNER COMMANDS"));
  EXPECT_TRUE(screenHas("A       .TXT"));
}

TEST_F(HelpScreens, TheLastPageClosesTheHelp) {
  type(helpKey(), 5);  // the help, then four pages
  run();
  EXPECT_FALSE(screenHas("EXT COMMANDS"));
  EXPECT_FALSE(screenHas("Hit HELP Key"));
}

// Inside the help K does not beep as it does in the file windows; it acts like the HELP key.
TEST_F(HelpScreens, AnUnboundKeyTurnsThePage) {
  type({helpKey(), letter('k')});
  run();
  EXPECT_TRUE(popupHas("REWRITE DISP."));
  EXPECT_EQ(beeps(), 0);
}

TEST_F(HelpScreens, ACommandKeyRunsItsCommandAndClosesTheHelp) {
  type({helpKey(), letter('v')});
  // V closes the help and views A.TXT under the cursor. The script ends inside the viewer, so its
  // screen can be checked; the second run adds Esc to leave it and finds the listing, not the
  // help.
  run();  // the viewer waits
  EXPECT_EQ(rowText(1).substr(0, 15), "Path:C:\\D\\A.TXT");
  EXPECT_EQ(rowText(3).substr(0, 9), "text of a");
  type({helpKey(), letter('v'), key(scan::Esc, 0x1B)});
  run();
  EXPECT_FALSE(screenHas("INNER COMMANDS"));
  EXPECT_FALSE(screenHas("Hit HELP Key"));
  EXPECT_TRUE(screenHas("A       .TXT"));
}

}  // namespace
}  // namespace kd::scenario
