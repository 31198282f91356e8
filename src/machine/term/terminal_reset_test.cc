#include "machine/term/terminal_reset.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

// The full reset leaves the alternate screen after popping its kitty
// flags, then pops those of the normal screen; the console gets neither.
TEST(TerminalReset, UndoesEveryModeTheFilerTurnsOn) {
  TerminfoStrings xterm = TerminfoStrings::builtIn(TerminalFlavor::Xterm);
  std::string all = resetSequence(xterm, true, true);
  EXPECT_EQ(all.find("\x1b[<u"), all.find(xterm.leaveAltScreen) - 4);
  EXPECT_NE(all.find("\x1b[<u", all.find(xterm.leaveAltScreen)), std::string::npos);
  for (const std::string& part : {xterm.showCursor, xterm.defaultCursor, xterm.keypadOff,
                                  std::string("\x1b[>4m"), std::string("\x1b]104;0\x07")})
    EXPECT_NE(all.find(part), std::string::npos) << part;
  EXPECT_EQ(resetSequence(xterm, false, false).find(xterm.leaveAltScreen), std::string::npos);
  std::string console = resetSequence(TerminfoStrings::builtIn(TerminalFlavor::Linux), true, true);
  EXPECT_EQ(console.find("\x1b[<u"), std::string::npos);
  EXPECT_EQ(console.find("\x1b]104"), std::string::npos);
}

}  // namespace
}  // namespace kd

namespace kd {
namespace {

// A title is host text from file names: no control byte reaches the
// terminal, C1 controls in UTF-8 neither, and the rest passes whole.
TEST(TerminalTitle, ControlsNeverReachTheTerminal) {
  EXPECT_EQ(titleSequence("kd: /home/ann"), "\x1b]2;kd: /home/ann\x1b\\");
  EXPECT_EQ(titleSequence("a\x1b]0;evil\x07z"), "\x1b]2;a]0;evilz\x1b\\");
  EXPECT_EQ(titleSequence("x\xC2\x9B"
                          "31my \xC3\xA9"),
            "\x1b]2;x31my \xC3\xA9\x1b\\");
}

TEST(TerminalTitle, TheResetPopsATitlePushedOnly) {
  TerminfoStrings xterm = TerminfoStrings::builtIn(TerminalFlavor::Xterm);
  EXPECT_NE(resetSequence(xterm, true, false, true).find(kTitlePop), std::string::npos);
  EXPECT_EQ(resetSequence(xterm, true, false, false).find(kTitlePop), std::string::npos);
}

TEST(TerminalTitle, TheTerminalsThatHaveOne) {
  EXPECT_TRUE(TerminfoStrings::load("xterm-256color", -1).title);
  EXPECT_TRUE(TerminfoStrings::load("xterm-256color", -1).titleStack);
  EXPECT_TRUE(TerminfoStrings::load("screen", -1).title);
  EXPECT_FALSE(TerminfoStrings::load("screen", -1).titleStack);
  EXPECT_FALSE(TerminfoStrings::load("linux", -1).title);
  EXPECT_FALSE(TerminfoStrings::load("vt100", -1).title);
}

}  // namespace
}  // namespace kd
