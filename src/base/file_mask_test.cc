#include "base/file_mask.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

struct MaskCase {
  const char* file;
  const char* mask;
  bool matches;
};

class FileMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(FileMasks, MatchStarPlusMask) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(MatchesFileMask(c.file, c.mask), c.matches) << c.file << " " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(ExternalRows, FileMasks,
                         ::testing::Values(MaskCase{"C:\\A\\FOO.TXT", ".TXT", true},
                                           MaskCase{"C:\\A\\FOO.DOC", ".TXT", false},
                                           MaskCase{"C:\\A\\README", ".TXT", false},
                                           MaskCase{"C:\\A\\README", ".*", true},
                                           MaskCase{"C:\\A\\README", "", true},
                                           MaskCase{"C:\\A\\FOO.TXT", ".T", true},
                                           MaskCase{"C:\\A\\*.*", ".*", true},
                                           MaskCase{"C:\\A\\..", ".*", true},
                                           MaskCase{"FOO.C", ".C", true},
                                           MaskCase{"FOO.CC", ".C", true}));

}  // namespace
}  // namespace kd
