// The shipped KD.DEF through the whole start-up: it loads, and a few of
// its keys do what its comments say on the US keyboard of a terminal.
#include <filesystem>
#include <fstream>

#include "config/kddef_fixture.h"
#include "console/keys.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

using namespace kddef_test;

std::string ShippedKdDef() {
  std::filesystem::path file = std::filesystem::path(__FILE__).parent_path() / "../../KD.DEF";
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Some key gives this code once the dispatcher has upper-cased it.
bool KeyboardGives(std::uint8_t code) {
  for (std::uint8_t c : KEYTABLE)
    if ((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) == code) return true;
  return false;
}

TEST(ShippedKdDefTest, ParsesAndBindsEveryInternalCommand) {
  Parsed p = Parse(ShippedKdDef(), TestHooks({{"HOME", "/home/ann"}}));
  ASSERT_TRUE(p.result.ok) << "line " << p.result.errorLine;
  const std::set<std::uint8_t> movement = {0x05, 0x18, 0x13, 0x04, 0x0A, 0x0E};
  std::map<std::pair<int, int>, std::string> owner;  // (mods, key) -> who has it
  auto claim = [&](const KeyBinding& b, const std::string& who) {
    if (!b.bound()) return;
    EXPECT_FALSE(movement.count(b.key)) << who << " is on a movement code";
    EXPECT_TRUE(KeyboardGives(b.key)) << who << " is on a key no key gives: " << Hex(b.key);
    auto [it, fresh] = owner.emplace(std::pair(b.mods, b.key), who);
    EXPECT_TRUE(fresh) << who << " clashes with " << it->second;
  };
  for (int r = 0; r < kInternalCommands; ++r) {
    const CommandEntry& e = p.tables.command(r);
    EXPECT_TRUE(e.first.bound()) << "row " << r << " has no key";
    claim(e.first, "row " + std::to_string(r));
    claim(e.second, "row " + std::to_string(r) + " (second)");
  }
  // External rows may share a key when their file masks differ; the first
  // row of a key with no mask takes it from every later row.
  std::map<std::pair<int, int>, std::set<std::string>> masks;
  for (int r = 1; r <= kExternalCommands; ++r) {
    const ExternalCommand& e = p.tables.externalCommand(r);
    if (!e.binding.bound()) continue;
    auto& seen = masks[{e.binding.mods, e.binding.key}];
    std::string who = "external " + std::to_string(r);
    if (seen.empty()) claim(e.binding, who);
    EXPECT_FALSE(seen.count("") || seen.count(e.mask.str())) << who << " is never reached";
    seen.insert(e.mask.str());
  }
  EXPECT_EQ(p.tables.command(0).first, (KeyBinding{0, 0x0D}));
}

TEST(ShippedKdDefTest, AsksBeforeDestroyingAndSuitsATerminal) {
  Parsed p = Parse(ShippedKdDef(), TestHooks({{"HOME", "/home/ann"}}));
  EXPECT_EQ(p.tables.command(20).confirm, 1);  // REMOVE FILES
  EXPECT_EQ(p.tables.command(21).confirm, 1);  // MOVE FILES
  EXPECT_EQ(p.tables.command(19).confirm, 0);  // COPY FILES
  EXPECT_TRUE(p.settings.on(sw::Clock));
  EXPECT_FALSE(p.settings.on(sw::BackgroundColour));
  EXPECT_NE(p.settings.number(num::HiddenColour), 1);  // dark blue is lost on black
  EXPECT_EQ(p.tables.association(kAssociations).mask.view(), ".|||");
  bool anyFile = false;
  for (const Association& a : p.tables.associations) anyFile |= a.mask == ".*";
  EXPECT_TRUE(anyFile);
  EXPECT_FALSE(p.tables.externalCommand(1).command.empty());
  EXPECT_EQ(p.tables.externalCommand(2).command, p.tables.externalCommand(1).command);
  EXPECT_EQ(p.tables.directoryShortcut(1).path.view(), "H:\\");
  // The windows follow the disk, REMOVE FILES goes to the trash, and a
  // command lists the trash.
  EXPECT_TRUE(p.settings.on(sw::FollowDisk));
  EXPECT_TRUE(p.settings.on(sw::RemoveToTrash));
  bool listsTrash = false;
  for (int row = 1; row <= 99; ++row)
    listsTrash |= p.tables.externalCommand(row).command.str().find("trash-list") != std::string::npos;
  EXPECT_TRUE(listsTrash);
}

TEST(ShippedKdDefTest, CrLfFormGivesTheSameTables) {
  std::string lf = ShippedKdDef();
  ASSERT_EQ(lf.find('\r'), std::string::npos) << "the file is kept with LF line ends";
  std::string crlf;
  for (char c : lf) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  EXPECT_EQ(Dump(Parse(crlf)), Dump(Parse(lf)));
}

class ShippedKdDefScenario : public Scenario {
 protected:
  ShippedKdDefScenario() { writeKdDef(ShippedKdDef()); }
};

TEST_F(ShippedKdDefScenario, StartsAndQuitsWithQ) {
  type(letter('q'));
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(filer().quitFlag);
}

TEST_F(ShippedKdDefScenario, BackslashKeyGoesToTheRootAndBackspaceUp) {
  makeDir("c/a/b");
  startIn("c/a/b");
  type(key(scan::Backspace, 0x08));
  type(letter('q'));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  forgetState();
  type(letter('\\'));  // gives "]" through the key table: bound as the second key
  type(letter('q'));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(path(kWindow1), "C:\\");
}

// Home and End are both the top/bottom toggle: from the middle either goes
// to the first entry, from the first entry to the last.
TEST_F(ShippedKdDefScenario, HomeAndEndToggleBetweenTheFirstAndTheLastEntry) {
  makeFiles("c/D", 30);
  startIn("c/D");
  for (std::uint8_t toggle : {scan::Home, scan::End}) {
    forgetState();
    type(key(scan::Down), 3);
    type(key(toggle));
    type(letter('q'));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(top(kWindow1) + cursorRow(kWindow1), 1);
    type(key(toggle));
    type(letter('q'));
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(top(kWindow1) + cursorRow(kWindow1), 31);
  }
}

// Long names are always in use here, so the lower-case switch that the
// shipped file turns on leaves names and paths as they are.
// The shipped KD.DEF lists host names as they are (the long-name view).
TEST_F(ShippedKdDefScenario, NamesKeepTheirCase) {
  makeFile("c/Dir/FILE.TXT");
  makeFile("c/Dir/lower.txt");
  startIn("c/Dir");
  run();
  EXPECT_TRUE(screenHas(" FILE.TXT "));
  EXPECT_TRUE(screenHas(" lower.txt "));
  EXPECT_TRUE(screenHas("C:/Dir/*.*"));
  EXPECT_FALSE(screenHas("file.txt"));
  EXPECT_FALSE(screenHas("LOWER"));
}

// The external commands a Linux user reaches for, as the companion gets them.
TEST_F(ShippedKdDefScenario, ExternalCommandsAndAssociations) {
  makeDir("c/w");
  makeFile("c/w/a.txt", "a");
  makeFile("c/w/b.txt", "b");
  makeFile("c/w/x.tgz");
  startIn("c/w");
  struct Case {
    std::vector<Keystroke> keys;
    std::string line;
  };
  std::string w = host("c/w");
  std::vector<Case> cases = {
      {{letter('e')}, "${EDITOR:-vi} 'a.txt'"},
      {{key(scan::Enter, '\r')}, "${EDITOR:-vi} 'a.txt'"},
      {{key(scan::Space, ' '), key(scan::Space, ' '), letter('z')}, "diff -u 'a.txt' 'b.txt' | less"},
      {{letter('z', shift::LeftShift)}, "diff -u 'a.txt' '" + w + "/' | less"},
      {{letter('y'), letter('b'), key(scan::Enter, '\r')},
       "find . -maxdepth 1 -iname '*b*' > '" + host("tmp") + "/!zorva!.$$$'"},
      {{key(scan::Down), key(scan::Down), key(scan::Enter, '\r')}, "tar tzvf 'x.tgz' | less"},
      {{key(scan::Down), key(scan::Down), letter('x', shift::LeftShift)}, "tar xzf 'x.tgz' -C '" + w + "'"},
  };
  for (const Case& c : cases) {
    forgetState();
    for (Keystroke k : c.keys) type(k);
    EXPECT_EQ(run(), 0) << c.line;
    EXPECT_EQ(state().runFlag, 1) << c.line;
    EXPECT_EQ(state().pendingCommand.str(), c.line);
  }
}

// The keys of "*" and "=" on each layout: the US keyboard has "*" on Shift+8
// and "=" on its own key (code "^"); the Japanese one "*" on Shift+":" and
// "=" on Shift+"-".
struct Layout {
  const char* name;
  Keystroke star, equals;
};

class ShippedKdDefLayouts : public ShippedKdDefScenario, public ::testing::WithParamInterface<Layout> {};

TEST_P(ShippedKdDefLayouts, StarReversesMarksAndEqualsCompares) {
  makeFile("c/w/a.txt");
  makeFile("c/w/b.txt");
  startIn("c/w");
  type(GetParam().star);
  run();
  EXPECT_EQ(markedInListing(kWindow1).size(), 2u);
  type(GetParam().equals);  // the other window shows the same files: nothing newer
  run();
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_EQ(beeps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, ShippedKdDefLayouts,
                         ::testing::Values(Layout{"Us", key(0x09, '*', shift::LeftShift), letter('=')},
                                           Layout{"Jp", key(0x28, '*', shift::LeftShift),
                                                  key(0x0C, '=', shift::LeftShift)}),
                         [](const auto& info) { return std::string(info.param.name); });

// A row of the mask list is chosen by the key it shows; a letter or a
// digit is typed alike on both keyboards, with no Shift (which the list's
// keys cannot hold).
TEST(ShippedKdDefTest, EveryMaskRowShowsAKeyTypedAlikeOnBothKeyboards) {
  Parsed p = Parse(ShippedKdDef(), TestHooks({{"HOME", "/home/ann"}}));
  for (int r = 1; r <= 15; ++r) {
    std::uint8_t k = p.tables.maskShortcut(r).key;
    if (k == kUnboundKey) continue;
    EXPECT_TRUE((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) << "row " << r << ": " << Hex(k);
  }
}

TEST_F(ShippedKdDefScenario, TheMaskListTakesEveryFileBackByItsShownKey) {
  makeFile("c/w/a.txt");
  makeFile("c/w/m.c");
  startIn("c/w");
  type({letter('p', shift::LeftShift), letter('c')});
  run();
  EXPECT_EQ(state().win(kWindow1).mask.str(), "*.C");
  type(letter('p', shift::LeftShift));
  run();  // the script ends while the list waits
  EXPECT_TRUE(screenHas("A: *.*"));
  type({letter('p', shift::LeftShift), letter('a')});
  run();
  EXPECT_EQ(state().win(kWindow1).mask.str(), "*.*");
  EXPECT_EQ(beeps(), 0);
}

}  // namespace
}  // namespace kd::scenario
