/*
 * Runs one parameterized test over a table of files and masks, so each row passes or fails as a
 * test of its own.
 */
#include "base/file_mask.h"

#include <gtest/gtest.h>

#include "param_name.h"

namespace kd {
namespace {

struct MaskCase {
  const char* file;
  const char* mask;
  bool matches;
  // Defaults to single-byte text, so only a row about double-byte text has to give a fourth value.
  bool doubleByte = false;
};

class FileMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMasks, MatchStarPlusMask) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(MatchesFileMask(c.file, c.mask, c.doubleByte), c.matches) << c.file << " " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(
    ExternalRows, FileMasks,
    ::testing::Values(MaskCase{"C:\\A\\FOO.TXT", ".TXT", true}, MaskCase{"C:\\A\\FOO.DOC", ".TXT", false},
                      MaskCase{"C:\\A\\README", ".TXT", false}, MaskCase{"C:\\A\\README", ".*", true},
                      MaskCase{"C:\\A\\README", "", true}, MaskCase{"C:\\A\\FOO.TXT", ".T", true},
                      MaskCase{"C:\\A\\*.*", ".*", true}, MaskCase{"C:\\A\\..", ".*", true},
                      MaskCase{"FOO.C", ".C", true}, MaskCase{"FOO.CC", ".C", true},
                      // 表 (95h 5Ch) as the extension: its 5Ch ends
                      // no directory on the double-byte machine
                      MaskCase{"C:\\A\\X.\x95\x5C", ".\x95\x5C", true, true},
                      MaskCase{"C:\\A\\X.\x95\x5C", ".\x95\x5C", false, false}),
    [](const auto& info) {
      // Test names within a suite must be unique. The two rows for 95h 5Ch share file and mask, so
      // the suffix alone tells them apart.
      const MaskCase& c = info.param;
      return ParamName(std::string(c.file) + "_" + c.mask) + (c.doubleByte ? "_DoubleByte" : "");
    });

}  // namespace
}  // namespace kd
