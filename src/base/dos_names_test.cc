/*
 * Table-driven checks of SplitName and NameMatchesPattern, in which each failure prints the name,
 * and where there is one the pattern, of the row that broke.
 */
#include "base/dos_names.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(SplitName, BaseAndExtension) {
  struct Case {
    const char* name;
    const char* base;
    const char* ext;
  };
  // The last row overflows both fields: the base stops at 8 characters and the extension at its
  // dot and 3 more.
  for (Case c : {Case{"README", "README", ""}, Case{"FOO.TXT", "FOO", ".TXT"}, Case{"..", "", ".."},
                 Case{"*.*", "*", ".*"}, Case{"LONGERNAME.HTML", "LONGERNA", ".HTM"}}) {
    SplitNameResult r = SplitName(c.name);
    EXPECT_EQ(r.base, c.base) << c.name;
    EXPECT_EQ(r.extension, c.ext) << c.name;
  }
}

TEST(NameMatchesPattern, FieldsAsFarAsThePatternGoes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  // README passes "*.*" because "?" also takes the blanks of a missing extension, while "*.TXT"
  // wants a T there.
  for (Case c : {Case{"C:\\A\\README", "*.*", true}, Case{"C:\\A\\README", "*.TXT", false},
                 Case{"FOO.TXT", "F", true}, Case{"FOO.TXT", "*.TXT", true}, Case{"FOO.TXT", "*", true},
                 Case{"ABC.C", "AB*.*", true}, Case{"XBC.C", "AB*.*", false}, Case{"FOO.C", "F?O*.C", true},
                 Case{"FOO.CC", "*.C", true} /* as far as the pattern goes */}) {
    EXPECT_EQ(NameMatchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
  }
}

}  // namespace
}  // namespace kd
