// Names that a shell, a terminal or a DOS path would trip over go through
// copy, move, rename and delete as themselves, with stable aliases.
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

// Runs files whose names are awkward for a shell, a terminal or a DOS path through the file
// commands by typed keys, then compares the host directories before and after. The constructor
// fills SRC from Names(), and each test marks entries by the alias shown in the window, since that
// is what the list offers. The long name matters only on the host side, where the snapshots look.
class HostileFileNames : public FilesScenario {
 protected:
  HostileFileNames() {
    // The content repeats the name, so a file found later under another name can still be
    // recognised, as the rename test does.
    for (const std::string& n : Names()) makeFile("c/SRC/" + n, "content of " + n);
  }
  static std::vector<std::string> Names() {
    return {"with space.txt",
            "quote's \"here\".txt",
            "$(rm -rf x);`id`|&>.sh",
            "new\nline",
            std::string("bad\xFF\xFE") + "utf8",
            "caf\xC3\xA9",
            std::string(255, 'n'),
            "-dash",
            "*star?"};
  }
  std::map<std::string, std::string> aliases(Window w) {
    std::map<std::string, std::string> out;  // alias -> nothing; a set that prints well
    for (int k = 1; k <= listing(w).count; ++k) out[entryName(w, k)] = "";
    return out;
  }
  void markAllFiles() {
    // Marking goes by alias, because the long names are not what the window lists; the parent
    // entry is left out.
    for (int k = 1; k <= listing(kWindow1).count; ++k)
      if (entryName(kWindow1, k) != "..") typeMark(entryName(kWindow1, k));
  }
};

TEST_F(HostileFileNames, CopiedMovedAndDeletedAsThemselves) {
  auto source = snapshot("c/SRC");
  // Without this check, a name the host did not take would shrink both sides of the later
  // comparisons unnoticed.
  ASSERT_EQ(source.size(), Names().size());
  open();
  auto sourceAliases = aliases(kWindow1);
  markAllFiles();
  typeKey('c');
  again();
  EXPECT_EQ(snapshot("c/DST"), source) << screenText();
  EXPECT_EQ(snapshot("c/SRC"), source);
  EXPECT_EQ(aliases(kWindow2), sourceAliases);  // the same host names give the same aliases

  makeDir("c/MOVED");
  open("C:\\DST", "C:\\MOVED");
  markAllFiles();
  typeKey('m');
  again();
  EXPECT_EQ(snapshot("c/MOVED"), source);
  EXPECT_TRUE(snapshot("c/DST").empty());
  EXPECT_EQ(aliases(kWindow2), sourceAliases);

  open("C:\\MOVED", "C:\\DST");
  markAllFiles();
  typeKey('d');
  again();
  EXPECT_TRUE(snapshot("c/MOVED").empty()) << screenText();
  // SRC was only the source of the first copy, so it must have survived the move and the delete
  // that followed.
  EXPECT_EQ(snapshot("c/SRC"), source);
}

TEST_F(HostileFileNames, MovedToAnotherDriveThroughTheCopy) {
  makeDir("other");
  mapDrive('D', "other");
  auto source = snapshot("c/SRC");
  open("C:\\SRC", "D:\\");
  markAllFiles();
  typeKey('m');
  again();
  EXPECT_EQ(snapshot("other"), source) << screenText();
  EXPECT_TRUE(snapshot("c/SRC").empty());
}

TEST_F(HostileFileNames, RenamedToAndFromStrangeNames) {
  open();
  // The alias of "with space.txt" is not known beforehand, so the entry is found through its long
  // path form; k stays 0 when none matches.
  int k = 0;
  for (int i = 1; i <= listing(kWindow1).count && !k; ++i) {
    DosText longForm;
    machine().dos.longPathForm("C:\\SRC\\" + entryName(kWindow1, i), longForm);
    if (longForm == "C:\\SRC\\with space.txt") k = i;
  }
  ASSERT_NE(k, 0);
  typeMoveTo(entryName(kWindow1, k));
  typeKey('r');
  // One Del for each character of the old long name, 14 here, empties the input field before the
  // new name is typed.
  type(key(scan::Del, 0), int(std::string("with space.txt").size()));
  typeKeys("it's $name; & `more`.txt\r");
  again();
  EXPECT_EQ(read("c/SRC/it's $name; & `more`.txt"), "content of with space.txt") << screenText();
  EXPECT_FALSE(exists("c/SRC/with space.txt"));
}

}  // namespace
}  // namespace kd::files_test
