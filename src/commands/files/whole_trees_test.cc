// The file commands over trees as a host has them: deeper than a DOS
// path reaches, names that differ only in case, directories that may not
// be read, permission bits. Every tree is compared whole, contents and
// modes, before and after; anything that could not be done is counted at
// the end of the command.
#include <sys/stat.h>
#include <unistd.h>

#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class WholeTrees : public FilesScenario {
 protected:
  // Every entry below rel: its kind, mode bits and content (or target).
  std::map<std::string, std::string> tree(std::string_view rel) {
    std::map<std::string, std::string> out;
    namespace fs = std::filesystem;
    for (auto& e : fs::recursive_directory_iterator(host(rel))) {
      std::string name = fs::relative(e.path(), host(rel)).string();
      struct stat st {};
      lstat(e.path().c_str(), &st);
      std::string mode = std::to_string(st.st_mode & 07777);
      if (e.is_symlink())
        out[name] = "l " + fs::read_symlink(e.path()).string();
      else if (e.is_directory())
        out[name + "/"] = "d " + mode;
      else
        out[name] = "f " + mode + " " + read(std::string(rel) + "/" + name);
    }
    return out;
  }
  // A chain of levels directories of ten-letter names, a file in each.
  std::string makeDeepChain(std::string_view below, int levels) {
    std::string rel(below);
    for (int i = 0; i < levels; ++i) {
      rel += "/LEVEL" + std::to_string(1000 + i);
      makeFile(rel + "/FILE.TXT", "level " + std::to_string(i));
    }
    return rel;
  }
  bool shows(std::string_view text) { return screenHas(text); }
};

TEST_F(WholeTrees, ACopyOfATreeDeeperThanDosPathsArrivesWhole) {
  makeDeepChain("c/SRC/DEEP", 12);
  auto before = tree("c/SRC/DEEP");
  open();
  typeMark("DEEP");
  typeKey('c');
  again();
  EXPECT_EQ(tree("c/DST/DEEP"), before);
  EXPECT_EQ(tree("c/SRC/DEEP"), before);
  EXPECT_TRUE(shows("finished....")) << screenText();
  EXPECT_FALSE(shows("not copied")) << screenText();
}

TEST_F(WholeTrees, AHundredLevelsAreCopiedMovedAndRemovedWhole) {
  makeDir("other");
  mapDrive('D', "other");
  makeDeepChain("c/SRC/DEEP", 100);
  auto before = tree("c/SRC/DEEP");
  open("C:\\SRC", "D:\\");
  typeMark("DEEP");
  typeKey('c');
  again();
  EXPECT_EQ(tree("other/DEEP"), before);
  std::filesystem::remove_all(host("other/DEEP"));
  open("C:\\SRC", "D:\\");
  typeMark("DEEP");
  typeKey('m');
  again();
  EXPECT_EQ(tree("other/DEEP"), before);
  EXPECT_FALSE(exists("c/SRC/DEEP"));
  open("D:\\", "C:\\SRC");
  typeMark("DEEP");
  typeKey('d');
  again();
  EXPECT_FALSE(exists("other/DEEP")) << screenText();
  EXPECT_TRUE(shows("finished....")) << screenText();
}

TEST_F(WholeTrees, FileInfoCountsEveryLevelOfADeepTree) {
  makeDeepChain("c/SRC/DEEP", 100);
  open();
  typeMark("DEEP");
  typeKey('f');
  again();
  EXPECT_EQ(rowText(3).substr(1, 65), "Marked Entrys       1 / Total files       100 / Directorys    101");
}

TEST_F(WholeTrees, NamesThatDifferOnlyInCaseEachArriveUnderTheirOwnName) {
  makeFile("c/SRC/TWINS/README", "upper");
  makeFile("c/SRC/TWINS/readme", "lower");
  makeFile("c/SRC/TWINS/ReadMe", "mixed");
  makeFile("c/SRC/TWINS/Dir/a.txt", "in Dir");
  makeFile("c/SRC/TWINS/dir/a.txt", "in dir");
  makeFile("c/SRC/TWINS/FAQ.html", "FAQ");
  makeFile("c/SRC/TWINS/faq.html", "faq");
  auto before = tree("c/SRC/TWINS");
  open();
  typeMark("TWINS");
  typeKey('c');
  again();
  EXPECT_EQ(tree("c/DST/TWINS"), before);
  EXPECT_FALSE(shows("Cannot write to disk")) << screenText();
}

}  // namespace
}  // namespace kd::files_test
