#include "model/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kd {
namespace {

namespace fs = std::filesystem;

// Drive C: over a temporary tree with \A\B, the current directory of C:
// in \A\B; drive D: over another, at its root.
class ExpandPathTest : public ::testing::Test {
 protected:
  ExpandPathTest() : root_(MakeTemp()), other_(MakeTemp()), dos_(memory_, Options()) {
    EXPECT_EQ(dos_.changeDir("C:\\A\\B"), DosError::Ok);
  }
  ~ExpandPathTest() override {
    fs::remove_all(root_);
    fs::remove_all(other_);
  }

  static std::string MakeTemp() {
    std::string pattern = (fs::temp_directory_path() / "kd-expand-XXXXXX").string();
    std::string dir = mkdtemp(pattern.data());
    fs::create_directories(fs::path(dir) / "A" / "B");
    return dir;
  }
  DosOptions Options() const {
    DosOptions o;
    o.drives = {{'C', root_}, {'D', other_}};
    o.hostCwd = root_;
    return o;
  }

  std::string root_, other_;
  Memory memory_;
  Dos dos_;
};

struct Case {
  const char* path;
  const char* full;
};

TEST_F(ExpandPathTest, ResolvesAgainstTheDrivesCurrentDirectory) {
  const Case cases[] = {
      {"..\\X", "C:\\A\\X"},
      {"C:", "C:\\A\\B"},
      {"C:.\\", "C:\\A\\B\\"},
      {"C:.", "C:\\A\\B"},
      {"C:\\A\\", "C:\\A\\"},
      {"C:\\A\\.", "C:\\A"},
      {"C:\\.", "C:\\"},
      {"C:\\", "C:\\"},
      {"\\", "C:\\"},
      {".", "C:\\A\\B"},
      {".\\", "C:\\A\\B\\"},
      {"..", "C:\\A"},
      {"..\\..\\..\\", "C:\\"},
      {"c:\\a\\b\\..\\..\\x", "C:\\X"},
      {"x.txt", "C:\\A\\B\\X.TXT"},
      {"d:foo", "D:\\FOO"},
      {"D:", "D:\\"},
      {"d:.\\", "D:\\"},
      {"C:\\A\\\\B", "C:\\A\\B"},
      {".profile", "C:\\A\\B\\.PROFILE"},
      {"C:\\A\\B\\..\\.", "C:\\A"},
      {"", "C:\\A\\B"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(dos_, c.path, false), c.full) << c.path;
}

TEST_F(ExpandPathTest, DoubleByteFormNeverSplitsACharacter) {
  // 95h 5Ch is one kanji whose second byte is the code of "\".
  const Case cases[] = {
      {"C:\\\x95\x5C\\", "C:\\\x95\x5C\\"},
      {"C:\\\x95\x5C", "C:\\\x95\x5C"},
      {"C:\\\x95\x5C\\..\\X", "C:\\X"},
      {"C:\\\x95"
       "a",
       "C:\\\x95"
       "a"},  // the second byte keeps its case
      {"C:\\b\x95"
       "a\\c",
       "C:\\B\x95"
       "a\\C"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(dos_, c.path, true), c.full) << c.path;
  // The single-byte form takes 5Ch as a separator and upper-cases every byte.
  EXPECT_EQ(ExpandPath(dos_, "C:\\\x95\x5C..\\X", false), "C:\\X");
  EXPECT_EQ(ExpandPath(dos_,
                       "C:\\\x95"
                       "a",
                       false),
            "C:\\\x95"
            "A");
}

}  // namespace
}  // namespace kd
