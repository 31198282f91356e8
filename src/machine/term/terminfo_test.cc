/*
 * Checks which terminal names load as known and able to move the cursor, and that the Linux
 * console's built-in strings leave out key protocols and palette.
 */
#include "machine/term/terminfo.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

// What the terminal type says decides whether the filer can draw at all.
TEST(Terminfo, KnownTypesAndCursorAddressing) {
  struct Case {
    const char* term;
    bool known, cursorAddressing;
  };
  // "dumb" has an entry but no cup; the empty name returns before setupterm is reached.
  for (Case c : {Case{"xterm-256color", true, true}, Case{"dumb", true, false},
                 Case{"no-such-terminal", false, false}, Case{"", false, false}}) {
    TerminfoStrings t = TerminfoStrings::load(c.term, -1);
    EXPECT_EQ(t.known, c.known) << c.term;
    EXPECT_EQ(t.cursorAddressing, c.cursorAddressing) << c.term;
  }
}

TEST(Terminfo, TheConsoleGetsNoKeyProtocolsOrPaletteSequences) {
  TerminfoStrings console = TerminfoStrings::builtIn(TerminalFlavor::Linux);
  EXPECT_FALSE(console.keyProtocols);
  EXPECT_FALSE(console.palette);
  EXPECT_TRUE(TerminfoStrings::builtIn(TerminalFlavor::Xterm).keyProtocols);
}

}  // namespace
}  // namespace kd
