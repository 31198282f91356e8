// The path forms on the double-byte (DOS/V) machine, over a tree of
// Japanese names whose second bytes are 5Ch: 表 (95h 5Ch) and ソ (83h 5Ch).
#include "base/double_byte.h"
#include "base/path.h"
#include "base/text.h"
#include "commands/files/file_ops.h"
#include "commands/nav/mask_commands.h"
#include "model/paths.h"
#include "scenario/nav_scenario.h"

namespace kd::nav_test {
namespace {

// Host (UTF-8) and DOS (Shift-JIS) forms of the names of the tree.
constexpr std::string_view kTableHost = "\xe8\xa1\xa8";  // 表
constexpr std::string_view kTable = "\x95\x5C";
constexpr std::string_view kSumHost = "\xe8\xa8\x88\xe7\xae\x97";  // 計算
constexpr std::string_view kSum = "\x8C\x76\x8E\x5A";
constexpr std::string_view kSoHost = "\xe3\x82\xbd";  // ソ
constexpr std::string_view kSo = "\x83\x5C";

std::string S(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) s += p;
  return s;
}

class DoubleBytePaths : public NavScenario {
 protected:
  DoubleBytePaths() {
    options.codePage = 932;
    makeDir(S({"c/", kTableHost, "/", kSumHost}));
    makeFile(S({"c/", kTableHost, "/", kSoHost, ".txt"}), "so");
  }
};

// Every path form against the DOS current directory C:\表\計算, as the
// filer left it.
TEST_F(DoubleBytePaths, ExpandSplitAndParentNeverCutAPair) {
  startIn(S({"c/", kTableHost, "/", kSumHost}));
  run();
  ASSERT_TRUE(filer().doubleByte());
  const std::string here = S({"C:\\", kTable, "\\", kSum});
  EXPECT_EQ(path(kWindow1), here + "\\");

  struct Expand {
    std::string in, out;
  };
  // clang-format off
  const Expand expands[] = {
      {"..\\X", S({"C:\\", kTable, "\\X"})},
      {".", here},
      {"C:", here},
      {"C:.\\", here + "\\"},
      {S({"C:\\", kTable, "\\"}), S({"C:\\", kTable, "\\"})},  // its own trailing "\" kept
      {S({"C:\\", kTable}), S({"C:\\", kTable})},                // the 5Ch is no trailing "\"
      {S({"C:\\", kTable, "\\..\\x"}), "C:\\X"},
      {S({"..\\..\\", kTable}), S({"C:\\", kTable})},
      {S({kSo, ".txt"}), S({here, "\\", kSo, ".TXT"})},
      {S({"c:\\", kTable, "a\\b"}), S({"C:\\", kTable, "A\\B"})},
      {"C:\\\x82" "a", "C:\\\x82" "a"},  // a second byte that looks like "a" keeps its case
      {"C:\\a\x95", "C:\\A\x95"},            // a lone lead byte at the end stays as it is
  };
  // clang-format on
  for (const Expand& e : expands)
    EXPECT_EQ(ExpandPath(filer().machine.dos, e.in, filer().doubleByte()), e.out) << e.in;

  struct Split {
    std::string in, directory, name, extension;
  };
  // clang-format off
  const Split splits[] = {
      {S({"C:\\", kTable, "\\", kSo, ".TXT"}), S({"C:\\", kTable, "\\"}), std::string(kSo), ".TXT"},
      {here, S({"C:\\", kTable, "\\"}), std::string(kSum), ""},
      {S({"C:\\", kTable}), "C:\\", std::string(kTable), ""},
      {S({".", kTable}), "", S({".", kTable}), ""},  // a leading dot starts no extension
      {S({"ABCDEFG", kTable, ".TXT"}), "", "ABCDEFG", ".TXT"},  // the cut keeps the pair whole
      {"C:\\A.\x95", "C:\\", "A", ".\x95"},  // a lone lead byte at the end
  };
  // clang-format on
  for (const Split& s : splits) {
    PathParts parts = SplitPath(s.in, filer().doubleByte());
    EXPECT_EQ(parts.directory.str(), s.directory) << s.in;
    EXPECT_EQ(parts.name.str(), s.name) << s.in;
    EXPECT_EQ(parts.extension.str(), s.extension) << s.in;
  }

  struct Parent {
    std::string in, out;
  };
  // clang-format off
  const Parent parents[] = {
      {S({"\\", kTable, "\\", kSum, "\\"}), S({"\\", kTable, "\\"})},
      {S({"\\", kTable, "\\"}), "\\"},
      {S({"\\A\\", kTable, "\\"}), "\\A\\"},
      {S({"\\", kTable, "\\", kSo, "\\"}), S({"\\", kTable, "\\"})},
      {"\\A\\\x95", "\\"},  // a lone lead byte swallows nothing after the text
  };
  // clang-format on
  for (const Parent& p : parents) EXPECT_EQ(ParentDirectory(p.in, filer().doubleByte()), p.out) << p.in;
  EXPECT_EQ(DriveCurrentDir(machine().dos, 2), S({"\\", kTable, "\\", kSum}));
}

// A current directory that ends in 表 ends in the byte 5Ch, which is not
// its separator: names still go below it.
TEST_F(DoubleBytePaths, ACurrentDirectoryEndingIn5ChTakesItsSeparator) {
  startIn(S({"c/", kTableHost}));
  run();
  EXPECT_EQ(path(kWindow1), S({"C:\\", kTable, "\\"}));
  EXPECT_EQ(ExpandPath(filer().machine.dos, "x", filer().doubleByte()), S({"C:\\", kTable, "\\X"}));
  EXPECT_EQ(ExpandPath(filer().machine.dos, "C:.\\", filer().doubleByte()), S({"C:\\", kTable, "\\"}));
  EXPECT_EQ(ExpandPath(filer().machine.dos, ".", filer().doubleByte()), S({"C:\\", kTable}));
  EXPECT_EQ(ParseMaskInput(filer().machine.dos, path(kWindow1), "C:*.TXT", filer().doubleByte()).path,
            S({"C:\\", kTable, "\\"}));  // SET PATH MASK
}

TEST_F(DoubleBytePaths, UpperCasingLeavesSecondBytesAlone) {
  struct Upper {
    std::string in, out;
  };
  // clang-format off
  const Upper cases[] = {
      {"\xB6\xC5" "abc", "\xB6\xC5" "ABC"},  // half-width katakana are single bytes
      {S({kTable, "a"}), S({kTable, "A"})},
      {"\x82" "a", "\x82" "a"},  // "a" as a second byte
      {"\x82" "ab", "\x82" "aB"},
      {"ab\x82", "AB\x82"},  // a lone lead byte at the end
  };
  // clang-format on
  for (const Upper& c : cases) {
    std::string s = c.in;
    UpperCaseInPlace(s, true);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// The filer walks the tree by these names: into 表 with its 5Ch, out
// again with PARENT DIR., the path line showing the 5Ch as it is even
// with "/" separators.
TEST_F(DoubleBytePaths, ParentDirWalksOutOfNamesEndingIn5Ch) {
  writeKdDef(std::string(kNavKdDef) + "820 +\r\n");  // "/" separators
  startIn(S({"c/", kTableHost, "/", kSumHost}));
  type(key(scan::Backspace));
  run();
  EXPECT_EQ(path(kWindow1), S({"C:\\", kTable, "\\"}));
  EXPECT_EQ(underCursor(kWindow1), kSum);
  EXPECT_TRUE(screenHas(S({"C:/", kTable, "/"}))) << screenText();
  type(key(scan::Backspace));
  run();
  EXPECT_EQ(path(kWindow1), "C:\\");
  EXPECT_EQ(underCursor(kWindow1), kTable);
  EXPECT_EQ(beeps(), 0);
}

// The file commands split and compare paths with the same care: the 5Ch
// of 表 ends no directory and is no trailing separator.
TEST_F(DoubleBytePaths, FileCommandPathsNeverCutAPair) {
  startIn(S({"c/", kTableHost}));
  run();
  const Filer& f = filer();
  struct Parts {
    std::string in, directory, name, withoutBackslash;
  };
  // clang-format off
  const Parts cases[] = {
      {S({"C:\\", kTable}), "C:\\", std::string(kTable), S({"C:\\", kTable})},
      {S({"C:\\", kTable, "\\"}), S({"C:\\", kTable, "\\"}), "", S({"C:\\", kTable})},
      {S({"C:\\", kTable, "\\", kSo, ".TXT"}), S({"C:\\", kTable, "\\"}), S({kSo, ".TXT"}),
       S({"C:\\", kTable, "\\", kSo, ".TXT"})},
      {S({"C:\\A\\", kSo}), "C:\\A\\", std::string(kSo), S({"C:\\A\\", kSo})},
      {"C:\\", "C:\\", "", "C:"},  // the root's own, for a name put after it
  };
  // clang-format on
  for (const Parts& c : cases) {
    EXPECT_EQ(DirectoryPart(f.doubleByte(), c.in), c.directory) << c.in;
    EXPECT_EQ(FileNamePart(f.doubleByte(), c.in), c.name) << c.in;
    EXPECT_EQ(WithoutBackslash(f.doubleByte(), c.in), c.withoutBackslash) << c.in;
  }
  struct Inside {
    std::string path, dir;
    bool inside;
  };
  // clang-format off
  const Inside insides[] = {
      {S({"C:\\", kTable, "\\X"}), S({"C:\\", kTable}), true},
      {S({"C:\\", kTable}), S({"C:\\", kTable, "\\"}), true},
      {S({"C:\\", kTable, "X"}), S({"C:\\", kTable}), false},  // another name that begins alike
      {S({"C:\\", kSo, "\\X"}), S({"C:\\", kTable}), false},
      {S({"C:\\\x95"}), S({"C:\\", kTable}), false},  // the lead byte alone
  };
  // clang-format on
  for (const Inside& c : insides)
    EXPECT_EQ(InsideOrSame(f.doubleByte(), c.path, c.dir), c.inside) << c.path << " in " << c.dir;
}

}  // namespace
}  // namespace kd::nav_test
