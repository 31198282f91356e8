// kdj's switches and options menus through the whole filer: the Japanese
// switch and option lines, item 12 that names the way out, and the sort
// dialog with lines of its own.
#include <gtest/gtest.h>

#include "base/double_byte.h"
#include "messages/messages.h"
#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

class JapaneseMenus : public Scenario {
 protected:
  JapaneseMenus() {
    options.codePage = 932;
    makeFile("c/D/A.TXT");
    startIn("c/D");
    writeKdDef(std::string(kBasicKdDef) + "035 K\r\n036 Y\r\n");
  }
  static Keystroke enter() { return key(scan::Enter, '\r'); }
};

TEST_F(JapaneseMenus, TheSwitchMenuShowsItsJapaneseLinesAndTheWayOut) {
  type(letter('k'));
  run();  // the script ends while the menu waits
  EXPECT_TRUE(screenHas("Change Switches")) << screenText();
  EXPECT_TRUE(screenHas(std::string(tr(" 1 .. Click ")) + "OFF"));
  EXPECT_TRUE(screenHas(" 1 .. \x83\x4E\x83\x8A\x83\x62\x83\x4E\x89\xB9 OFF"));  // クリック音
  EXPECT_TRUE(screenHas(std::string(tr(" 7 .. fast scroll mode ")) + "FAST"));
  EXPECT_TRUE(screenHas(" Q or [ESC] .. Quit"));
}

TEST_F(JapaneseMenus, EnterOnItemTwelveLeavesTheMenu) {
  type(letter('k'));
  for (int i = 0; i < 10; ++i) type(key(scan::Down));
  type(enter());
  run();
  EXPECT_FALSE(screenHas("Change Switches"));
  EXPECT_FALSE(screenHas(" Q or [ESC] .. Quit"));
}

TEST_F(JapaneseMenus, TheOptionsMenuAndTheSortDialogInJapanese) {
  type(letter('y'));
  run();  // the script ends while the menu waits
  EXPECT_TRUE(screenHas(tr(" 1 .. SORT OPTION"))) << screenText();
  EXPECT_TRUE(screenHas(" 4 .. \x93\xAF\x96\xBC"));  // 同名...
  type({letter('y'), letter('1')});
  run();  // the script ends at the sort order's prompt
  EXPECT_TRUE(screenHas(" \x83\x5C\x81\x5B\x83\x67\x8F\xF0\x8C\x8F\x88\xEA\x97\x97"))
      << screenText();                                         // ソート条件一覧
  EXPECT_TRUE(screenHas("        \x83\x5C\x81\x5B\x83\x67"));  // the "n" line's second line: ソート
  EXPECT_FALSE(screenHas("Upcase is higher order"));
  EXPECT_TRUE(screenHas("Set Sort Option ----"));
  EXPECT_TRUE(screenHas("Option: "));
}

// The sort dialog's lines: its heading as kd has it, then thirteen lines
// of well-formed Shift-JIS, each narrower than the popup.
TEST(JapaneseSortDialog, LinesOfItsOwn) {
  auto lines = SortOptionLines();
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "Set Sort Option");
  for (std::string_view line : lines.subspan(1)) {
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), 36u) << line;
    for (std::size_t i = 0; i < line.size(); i += CharLength(line, i, true))
      EXPECT_FALSE(IsLeadByte(std::uint8_t(line[i])) && i + 1 == line.size()) << line;
  }
  EXPECT_EQ(SwitchesQuitLine(), " Q or [ESC] .. Quit");
}

}  // namespace
}  // namespace kd::scenario
