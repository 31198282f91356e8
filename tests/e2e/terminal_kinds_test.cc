// The real filer on terminals that show less: without colours (TERM=vt100,
// xterm-mono, or NO_COLOR) no colour sequence is sent, the cursor bar is
// reverse video and marks are "*" even where KD.DEF asks for marks by
// colour; in a locale that is not UTF-8 the bytes sent are the locale's:
// ASCII frames or the set's own line characters, and names in the set or
// as "?".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/window_list.h"
#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

// An SGR with a colour parameter (30-49, 90-107), or a palette change.
bool sendsColour(const std::string& bytes) {
  if (bytes.find("\x1b]4;") != std::string::npos) return true;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::string params = bytes.substr(at + 2, end - at - 2) + ";";
    for (std::size_t p = 0; p < params.size();) {
      std::size_t semi = params.find(';', p);
      int n = semi > p ? std::stoi(params.substr(p, semi - p)) : 0;
      if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) return true;
      p = semi + 1;
    }
  }
  return false;
}

struct Tree {
  TempDir root;  // c/ is drive C:
  std::string kddef = root / "KD.DEF";
  Tree() {
    fs::create_directories(root / "c/work");
    for (const char* name : {"alpha.txt", "beta.txt", "caf\xC3\xA9.txt", "\xD0\xB4\xD0\xB0.txt"})
      std::ofstream(root / ("c/work/" + std::string(name))) << 1;
    // The shipped KD.DEF, with marks by colour.
    fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    std::string text = fileText(source / "KD.DEF");
    std::size_t at = text.find("\n824 -");
    if (at != std::string::npos) text[at + 5] = '+';
    std::ofstream(kddef) << text;
  }
  PtyOptions options(const std::string& term, std::vector<std::pair<std::string, std::string>> env = {}) {
    PtyOptions o;
    o.argv = {bin("r"), bin("kd")};
    o.cwd = root / "c/work";
    o.term = term;
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}, {"KDDEF", kddef}};
    o.env.insert(o.env.end(), env.begin(), env.end());
    o.unsetEnv = {"TMP", "COMSPEC", "ZORVA_RESIDENT", "ZORVA_EMS"};
    return o;
  }
};

// The list row of window 1 under the cursor bar, in colour or in reverse
// video (-1: none shown).
int barRow(const Screen& s) {
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (s.at(r, 2).reverse || (s.at(r, 2).bg != kDefaultColor && s.at(r, 2).bg != 0)) return r;
  return -1;
}

bool listed(const Screen& s) {
  return s.contains("alpha.txt") && s.contains("beta.txt") && s.contains("files(");
}

struct Kind {
  const char* name;
  const char* term;
  bool noColor;
  bool colour;  // colours are sent
};

class TerminalKinds : public ::testing::TestWithParam<Kind> {};

TEST_P(TerminalKinds, ColoursOnlyWhereTheTerminalShowsThem) {
  const Kind& k = GetParam();
  Tree tree;
  std::vector<std::pair<std::string, std::string>> env;
  if (k.noColor) env.push_back({"NO_COLOR", "1"});
  PtySession s(tree.options(k.term, env));
  ASSERT_TRUE(s.waitFor(listed)) << s.screen().text();
  int alpha = rowOf(s.screen(), "alpha.txt");
  ASSERT_GT(alpha, 0);
  while (barRow(s.screen()) != alpha) {
    s.type(kDown);
    ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return barRow(sc) >= 0; })) << s.screen().text();
    ASSERT_LE(barRow(s.screen()), alpha) << s.screen().text();
  }
  // The cursor bar is there in reverse video or in colour.
  EXPECT_EQ(s.screen().at(alpha, 2).reverse, !k.colour);
  s.type(" ");  // MARK FILES: alpha.txt marked, the bar moves down
  if (k.colour) {
    // Marked by colour: the row takes MarkColour and shows no "*".
    auto coloured = [](const ScreenCell& c) { return c.bg != kDefaultColor && c.bg != 0; };
    ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return coloured(sc.at(alpha + 1, 2)); }))
        << s.screen().text();
    EXPECT_TRUE(coloured(s.screen().at(alpha, 2)));
    EXPECT_NE(s.screen().at(alpha, 1).text, "*");
    EXPECT_TRUE(sendsColour(s.output()));
  } else {
    ASSERT_TRUE(s.waitFor([&](const Screen& sc) { return sc.at(alpha, 1).text == "*"; }))
        << s.screen().text();
    EXPECT_FALSE(sendsColour(s.output()));
    EXPECT_NE(s.output().find("\x1b[0;7m"), std::string::npos);
  }
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  if (!k.colour) {
    EXPECT_FALSE(sendsColour(s.output()));
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKinds,
                         ::testing::Values(Kind{"Xterm256", "xterm-256color", false, true},
                                           Kind{"XtermMono", "xterm-mono", false, false},
                                           Kind{"Vt100", "vt100", false, false},
                                           Kind{"NoColor", "xterm-256color", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

bool allAscii(const std::string& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

TEST(Locales, TheCLocaleGetsAsciiOnly) {
  Tree tree;
  PtySession s(tree.options("xterm-256color", {{"LANG", "C"}}));
  ASSERT_TRUE(s.waitFor(listed)) << s.screen().text();
  EXPECT_EQ(s.screen().row(0).rfind("+===<< the Zorva's Filer Version 2.57x >>===", 0), 0u)
      << s.screen().row(0);
  EXPECT_EQ(s.screen().at(5, 0).text, "+");
  EXPECT_EQ(s.screen().at(6, 0).text, "|");
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  EXPECT_TRUE(allAscii(s.output()));
}

TEST(Locales, ALatin1LocaleGetsItsOwnBytes) {
  Tree tree;
  PtySession s(tree.options("xterm-256color", {{"LC_ALL", "de_DE.ISO-8859-1"}}));
  ASSERT_TRUE(s.waitFor(listed)) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  const std::string& out = s.output();
  EXPECT_EQ(out.find("\xE2\x95"), std::string::npos);  // no UTF-8 line characters
  EXPECT_EQ(out.find("\xC3\xA9"), std::string::npos);  // no UTF-8 é
  EXPECT_NE(out.find("+===<<"), std::string::npos);
  EXPECT_NE(out.find("caf\xE9.txt"), std::string::npos);  // the name café in ISO 8859-1
}

// KOI8-R has the double lines of the frames and the Cyrillic letters: the
// frames come in its line characters and the name да.txt in its bytes;
// its bytes 80h-9Fh, which terminals may take for C1 controls, never come.
TEST(Locales, AKoi8RLocaleGetsItsLineCharactersAndCyrillicNames) {
  Tree tree;
  PtySession s(tree.options("xterm-256color", {{"LC_ALL", "ru_RU.KOI8-R"}}));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return sc.contains("alpha.txt"); })) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
  const std::string& out = s.output();
  EXPECT_EQ(out.find("\xE2\x95"), std::string::npos);            // no UTF-8 line characters
  EXPECT_EQ(out.find("\xD0\xB4"), std::string::npos);            // no UTF-8 Cyrillic
  EXPECT_NE(out.find("\xA5\xA0\xA0\xA0<<"), std::string::npos);  // the title box's corner and line
  EXPECT_NE(out.find("\xC4\xC1.txt"), std::string::npos);        // да.txt in KOI8-R
  EXPECT_NE(out.find("caf?.txt"), std::string::npos);            // KOI8-R has no é
  for (char c : out) {
    unsigned char byte = static_cast<unsigned char>(c);
    ASSERT_FALSE(byte >= 0x80 && byte < 0xA0) << "a byte " << int(byte) << " was sent";
  }
}

}  // namespace
}  // namespace kd::test
