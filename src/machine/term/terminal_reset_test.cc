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
