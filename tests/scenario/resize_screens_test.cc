// A terminal resized while a screen over the windows waits for a key: the
// filer is drawn again at the new size with that screen back on top, and
// the screen's end brings back the filer at the new size.
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

class ResizeScreens : public Scenario {
 protected:
  ResizeScreens() {
    makeFile("c/D/A.TXT", "first line\n");
    startIn("c/D");
    writeKdDef(std::string(kBasicKdDef) + "005 [HELP]\r\n029 V\r\n035 K\r\n024 M\r\n032 I\r\n033 S\r\n");
  }
  static Keystroke esc() { return key(scan::Esc, 0x1B); }
  // The filer's own screen at 100 columns: window 2's frame from column 51.
  void expectFilerAt100Columns() {
    EXPECT_EQ(machine().video.columns(), 100);
    EXPECT_NE(rowText(1).find("the Zorva's Filer"), std::string::npos);
    EXPECT_EQ(cell(6, 51).ch, 0xC9);   // window 2's top left corner
    EXPECT_EQ(cell(1, 100).ch, 0xBB);  // the title box's top right corner
  }
};

TEST_F(ResizeScreens, TheViewerIsDrawnAtTheNewWidth) {
  type(letter('v'));
  noKeyYet();
  resizeTo(30, 100);
  run();
  EXPECT_EQ(rowText(2).substr(0, 6), "=====[");
  EXPECT_EQ(rowText(3).substr(0, 16), "    1:first line");
}

TEST_F(ResizeScreens, TheViewersEndBringsTheFilerBackAtTheNewSize) {
  type(letter('v'));
  noKeyYet();
  resizeTo(30, 100);
  type(esc());
  run();
  expectFilerAt100Columns();
  EXPECT_FALSE(screenHas("Path:"));
}

TEST_F(ResizeScreens, AMenuStaysOpenOverItsWindow) {
  type(letter('k'));
  resizeTo(25, 100);
  run();
  EXPECT_EQ(rowText(6).substr(3, 15), "Change Switches");
  EXPECT_EQ(cell(6, 51).ch, 0xC9);
  type({letter('k'), letter('7')});
  resizeTo(25, 100);
  type(esc());
  run();
  expectFilerAt100Columns();
  EXPECT_FALSE(screenHas("Change Switches"));
}

TEST_F(ResizeScreens, TheHelpMovesWithTheOtherWindow) {
  type(key(scan::End));
  resizeTo(30, 100);
  run();
  EXPECT_EQ(rowText(7).substr(53, 18), "INNER COMMANDS ---");
  EXPECT_EQ(rowText(6).substr(53, 4), "HELP");
}

// The key that comes with the resize is read after the new screen is drawn.
TEST_F(ResizeScreens, AViewerRunFromTheHelpEndsWithoutTheHelp) {
  type({key(scan::End), letter('v')});
  noKeyYet();
  resizeTo(30, 100);
  type(esc());
  run();
  expectFilerAt100Columns();
  EXPECT_FALSE(screenHas("INNER COMMANDS"));
  EXPECT_FALSE(screenHas("HELP"));
}

TEST_F(ResizeScreens, APromptKeepsItsTextAndGoesOn) {
  type(letter('m'));
  resizeTo(25, 100);
  run();
  EXPECT_EQ(rowText(2).substr(1, 12), "Set Mask ---");
  EXPECT_EQ(rowText(3).substr(1, 13), "Mask : C:\\D\\ ");
  type(letter('m'));
  resizeTo(25, 100);
  typeText("*.TXT");
  type(key(scan::Enter, '\r'));
  run();
  EXPECT_EQ(state().win(kWindow1).mask.str(), "*.TXT");
  expectFilerAt100Columns();
}

// Both searches: the heading and the input line come back, and the search
// goes on where it was.
TEST_F(ResizeScreens, TheIncrementalSearchKeepsItsPrompt) {
  type({letter('i'), letter('a')});
  resizeTo(25, 100);
  run();
  EXPECT_EQ(rowText(2).substr(1, 23), "Incremental search ----");
  EXPECT_EQ(rowText(3).substr(1, 29), "Enter Filename : A???????.???");
  EXPECT_EQ(cell(6, 51).ch, 0xC9);
  type({letter('i'), letter('a')});
  resizeTo(25, 100);
  typeText(".T");
  type(key(scan::Enter, '\r'));
  run();
  EXPECT_EQ(state().win(kWindow1).mask.str(), "A*.T??");
  expectFilerAt100Columns();
}

TEST_F(ResizeScreens, TheSkipSearchKeepsItsPrompt) {
  makeFile("c/D/AB.TXT");
  makeFile("c/D/AC.TXT");
  type({letter('s'), letter('a')});
  resizeTo(25, 100);
  run();
  EXPECT_EQ(rowText(2).substr(1, 20), "Skipping search ----");
  EXPECT_EQ(rowText(3).substr(1, 29), "Enter Capital of Filename : A");
  EXPECT_EQ(cell(6, 51).ch, 0xC9);
}

}  // namespace
}  // namespace kd::scenario
