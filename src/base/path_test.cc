/*
 * Checks ParentDirectory and SplitPath on plain DOS paths and on the pair 95h 5Ch, whose second
 * byte looks like a backslash.
 */
#include "base/path.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(ParentDirectoryTest, StepsOverDoubleByteCharacters) {
  EXPECT_EQ(ParentDirectory("\\A\\B\\", false), "\\A\\");
  EXPECT_EQ(ParentDirectory("\\A\\", false), "\\");
  EXPECT_EQ(ParentDirectory("\\", false), "\\");
  EXPECT_EQ(ParentDirectory("\\A\\\x95\x5C\\", true), "\\A\\");
  // As single bytes the 5Ch is a separator too, so the text ends in two of them and only the last
  // one goes.
  EXPECT_EQ(ParentDirectory("\\A\\\x95\x5C\\", false), "\\A\\\x95\\");
}

TEST(SplitPathTest, DirectoryNameAndExtension) {
  struct Split {
    const char* path;
    bool doubleByte;
    const char *dir, *name, *ext;
  };
  // The name field holds 8 bytes and the extension 4 with its dot, hence LONGERNA and .TEX. Read
  // as single bytes, 95h 5Ch ends a directory and leaves .TXT, which is then a name.
  const Split cases[] = {
      {"C:\\DIR\\FILE.TXT", false, "C:\\DIR\\", "FILE", ".TXT"},
      {"FILE", false, "", "FILE", ""},
      {".PROFILE", false, "", ".PROFILE", ""},
      {"A\\B.C.D", false, "A\\", "B.C", ".D"},
      {"C:NAME.EXT", false, "C:", "NAME", ".EXT"},
      {"C:\\LONGERNAME.TEXT", false, "C:\\", "LONGERNA", ".TEX"},
      {"C:\\\x95\x5C.TXT", true, "C:\\", "\x95\x5C", ".TXT"},
      {"C:\\\x95\x5C.TXT", false, "C:\\\x95\\", ".TXT", ""},
      {"ABCDEFG\x95\x5C", true, "", "ABCDEFG", ""},  // the cut keeps the pair whole
  };
  for (const Split& c : cases) {
    PathParts p = SplitPath(c.path, c.doubleByte);
    EXPECT_EQ(p.directory, std::string_view(c.dir)) << c.path;
    EXPECT_EQ(p.name, std::string_view(c.name)) << c.path;
    EXPECT_EQ(p.extension, std::string_view(c.ext)) << c.path;
  }
}

}  // namespace
}  // namespace kd
