// The machine on a real terminal: machine_demo in a pseudo-terminal, read
// through libvterm. Code page 437 cells become their Unicode forms with
// their colours, typed keys come back as PC scan codes, and every end of
// the program leaves the terminal as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

struct DemoTest : ::testing::Test {
  TempDir drive;
  PtyOptions options() {
    PtyOptions o;
    o.argv = {bin("tests/machine_demo")};
    o.cwd = drive.path();
    o.env = {{"ZORVA_DRIVES", "C=" + drive.path()}};
    o.unsetEnv = {"MACHINE_DEMO_HANDOVER"};
    return o;
  }
};

// DOS colour numbers (blue 1, red 4) are not the terminal's (red 1, blue 4).
int terminalColour(int dos) {
  static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return map[dos & 7] + (dos & 8);
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

TEST_F(DemoTest, DrawsTheBoxInUnicode) {
  PtySession s(options());
  // The frame may reach the terminal in more than one write: wait for its
  // last row and the cursor control that ends it before looking.
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return sc.contains("Press keys") && sc.row(7) == "╚" + repeat("═", 48) + "╝" && !sc.cursorVisible;
  })) << s.screen().text();
  Screen sc = s.screen();
  EXPECT_TRUE(sc.altScreen);
  EXPECT_FALSE(sc.cursorVisible);
  EXPECT_EQ(sc.row(0), "╔" + repeat("═", 48) + "╗");
  EXPECT_EQ(sc.row(1), "║ Machine demo" + repeat(" ", 35) + "║");
  EXPECT_EQ(sc.row(7), "╚" + repeat("═", 48) + "╝");
  EXPECT_TRUE(sc.contains("│ ── ┌┐└┘ ►◄▲▼ ░▒▓█"));
}

TEST_F(DemoTest, DrawsEachAttributeAsItsColour) {
  PtySession s(options());
  ASSERT_TRUE(s.waitForText("Press keys"));
  Screen sc = s.screen();
  EXPECT_EQ(sc.at(0, 0).fg, terminalColour(0x0F));  // the box, attribute 1Fh
  EXPECT_EQ(sc.at(0, 0).bg, terminalColour(0x01));
  for (int i = 1; i < 16; ++i) EXPECT_EQ(sc.at(3, 2 + i).fg, terminalColour(i)) << "foreground " << i;
  for (int i = 1; i < 8; ++i) EXPECT_EQ(sc.at(4, 2 + i).bg, terminalColour(i)) << "background " << i;
}

struct TypedKey {
  const char* name;
  const char* bytes;
  const char* scan;   // hex
  const char* shift;  // hex, the shift state read with the key; "a|b" for either
};

// The character byte of extended keys is the terminal layer's choice (00h
// or E0h for the grey keys); the scan code and the shift state are fixed.
TEST_F(DemoTest, TypedKeysShowTheirScanCodes) {
  PtySession s(options());
  ASSERT_TRUE(s.waitForText("Press keys"));
  int count = 0;
  for (TypedKey k :
       {TypedKey{"F1", "\x1bOP", "3B", "00"}, TypedKey{"Ctrl+Up", "\x1b[1;5A", "8D", "04"},
        TypedKey{"Alt+x", "\x1b[27;3;120~", "2D", "08"}, TypedKey{"Shift+F1", "\x1b[1;2P", "54", "01|02"},
        TypedKey{"Ctrl+F1", "\x1b[1;5P", "5E", "04"}, TypedKey{"F11", "\x1b[23~", "85", "00"},
        TypedKey{"Enter", "\r", "1C", "00"}, TypedKey{"a", "a", "1E", "00"}}) {
    s.type(k.bytes);
    std::string line = "key " + std::to_string(++count) + ": scan " + k.scan;
    std::string shifts = k.shift;
    bool shown = s.waitFor(
        [&](const Screen& sc) {
          auto at = sc.find(line);
          if (!at) return false;
          std::string row = sc.row(at->first);
          for (std::size_t from = 0; from <= shifts.size();) {
            std::size_t bar = std::min(shifts.find('|', from), shifts.size());
            if (row.find("shift " + shifts.substr(from, bar - from)) != std::string::npos) return true;
            from = bar + 1;
          }
          return false;
        },
        5000);
    EXPECT_TRUE(shown) << k.name << "\n" << s.screen().text();
  }
  EXPECT_TRUE(s.screen().contains("scan 1E char 61 shift 00"));
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

TEST_F(DemoTest, QuittingRestoresTheTerminal) {
  PtySession s(options());
  ASSERT_TRUE(s.waitForText("Press keys"));
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  Screen sc = s.screen();
  EXPECT_FALSE(sc.altScreen);
  EXPECT_TRUE(sc.cursorVisible);
}

TEST_F(DemoTest, SignalsLeaveTheTerminalRestored) {
  for (int sig : {SIGTERM, SIGHUP}) {
    PtySession s(options());
    ASSERT_TRUE(s.waitForText("Press keys"));
    ASSERT_TRUE(s.screen().altScreen);
    s.sendSignal(sig);
    EXPECT_TRUE(s.waitExit().has_value()) << sig;
    EXPECT_TRUE(s.waitFor([](const Screen& sc) { return !sc.altScreen && sc.cursorVisible; }))
        << "signal " << sig;
  }
}

}  // namespace
}  // namespace kd::test
