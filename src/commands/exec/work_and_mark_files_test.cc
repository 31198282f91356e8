// The files external programs share with the filer: the work file whose
// names get marked, and the mark file list with the marks or a window.
#include "commands/exec/exec_fixture.h"
#include "commands/exec/work_file.h"
#include "dir/mark_file.h"

namespace kd::exec_test {
namespace {

class Files : public ExecScenario {
 protected:
  // Binary mode keeps the CR and backspace bytes as given. The stream is a temporary, so the file
  // is closed when the statement ends.
  void writeWorkFile(const std::string& text) {
    std::ofstream(host("tmp/!zorva!.$$$"), std::ios::binary) << text;
  }
};

TEST_F(Files, NamesAWorkFileHoldsAreMarkedAtStartAndTheFileGoes) {
  makeFile("c/W/a long name.txt");
  start();
  // One line per case: blanks before a name and CR LF after it, a backspace before a name with
  // more words behind, a full host path, a name not in the listing, an empty line, and a name with
  // blanks. The unknown name and the empty line mark nothing, which leaves four.
  writeWorkFile("  C\r\n\bA and the rest\n" + host("c/W/B") + "\nNOT.THERE\n\na long name.txt\n");
  run();
  std::vector<std::string> marked = markedInListing(kWindow1);
  ASSERT_EQ(marked.size(), 4u);
  EXPECT_NE(std::find(marked.begin(), marked.end(), "A"), marked.end());
  EXPECT_NE(std::find(marked.begin(), marked.end(), "B"), marked.end());
  EXPECT_NE(std::find(marked.begin(), marked.end(), "C"), marked.end());
  EXPECT_FALSE(exists("tmp/!zorva!.$$$"));
}

TEST_F(Files, ACommandInTheFilerMarksThroughTheWorkFile) {
  // "$@" becomes the work file's path, and "$*" runs the command inside the filer, so the marks
  // can be looked at afterwards.
  configure("printf 'FOO.TXT\\n' > $@$*");
  start();
  runCommand();
  EXPECT_EQ(markedInListing(kWindow1), std::vector<std::string>{"FOO.TXT"});
  EXPECT_FALSE(exists("tmp/!zorva!.$$$"));
}

TEST_F(Files, TheMarkedNamesInMarkingOrder) {
  configure("true $F$*");
  start();
  // Marked out of alphabetical order, so a list written in name order would fail.
  mark({"C", "A", "B"});
  runCommand();
  EXPECT_EQ(hostFile("tmp/markfile.lst"), "C\nA\nB\n");
}

TEST_F(Files, NothingMarkedTheEntryUnderTheCursorIsWritten) {
  configure("true $F$*");
  start();
  runCommand();
  EXPECT_EQ(hostFile("tmp/markfile.lst"), "FOO.TXT\n");
}

TEST_F(Files, HostNamesAreWritten) {
  makeFile("c/W/a long name.txt");
  configure("true $F$*");
  start("~");
  runCommand();
  EXPECT_EQ(hostFile("tmp/markfile.lst"), "a long name.txt\n");
}

TEST_F(Files, AllNamesOfTheWindowButTheParent) {
  makeDir("c/W/DOCS");
  configure("true $A$*");
  start();
  runCommand();
  std::vector<std::string> expected;
  for (int k = 1; k <= listing(kWindow1).count; ++k)
    if (entryName(kWindow1, k) != "..") expected.push_back(entryName(kWindow1, k));
  EXPECT_EQ(lines("tmp/markfile.lst"), expected);
  // The fixed count keeps the comparison from passing on two empty lists.
  EXPECT_EQ(expected.size(), 5u);  // DOCS, A, B, C, FOO.TXT
}

TEST_F(Files, WithItsSwitchTheListKeepsTheMarksALoadDrops) {
  configure("", "816 +\r\n");
  start();
  mark({"A", "B"});
  type(key(scan::Backspace, 0x08));  // PARENT DIR.
  run();
  EXPECT_EQ(hostFile("tmp/markfile.lst"), "A\nB\n");
}

TEST_F(Files, WithNoMarksTheListStaysAsItWas) {
  configure("", "816 +\r\n");
  std::ofstream(host("tmp/markfile.lst")) << "old\n";
  start();
  type(key(scan::Backspace, 0x08));
  run();
  EXPECT_EQ(hostFile("tmp/markfile.lst"), "old\n");
}

TEST_F(Files, ALinkInPlaceOfTheListIsNotFollowed) {
  makeFile("c/W/victim", "keep");
  ASSERT_EQ(symlink(host("c/W/victim").c_str(), host("tmp/markfile.lst").c_str()), 0);
  configure("true $F$*");
  start();
  runCommand();
  // Writing through the link would have replaced this text.
  EXPECT_EQ(hostFile("c/W/victim"), "keep");
}

}  // namespace
}  // namespace kd::exec_test
