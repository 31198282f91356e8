// Names of any length and script reach commands whole: the limits of a DOS
// command line are no limits for the host shell, so no name is refused or
// cut, and a marked set runs once per file, every name byte for byte.
#include <algorithm>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

const std::string kLongAscii = std::string(246, 'n') + ".txt";  // 250 bytes
const std::string kCyrillic =
    "\xd0\x9f\xd1\x80\xd0\xbe\xd1\x82\xd0\xbe\xd0\xba\xd0\xbe\xd0\xbb "
    "\xd0\xb7\xd0\xb0\xd1\x81\xd0\xb5\xd0\xb4"
    "\xd0\xb0\xd0\xbd\xd0\xb8\xd1\x8f \xd0\xba\xd0\xb0\xd1\x84\xd0\xb5\xd0\xb4\xd1\x80\xd1\x8b "
    "\xd0\xbe\xd1\x82 "
    "12 \xd0\xbc\xd0\xb0\xd1\x80\xd1\x82\xd0\xb0.txt";  // Протокол заседания кафедры от 12 марта.txt
const std::string kJapanese =
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe5\x90"
    "\x8d\xe3\x81\x8c\xe3\x81\xa8\xe3\x81\xa6\xe3\x82\x82\xe9\x95\xb7\xe3\x81\x84\xe5\xa0\xb4\xe5\x90\x88."
    "txt";
// 日本語のファイル名がとても長い場合.txt

struct Route {
  const char* name;
  const char* extra;   // KD.DEF lines beside the command
  const char* suffix;  // after the template
};

class LongNames : public ExecScenario, public ::testing::WithParamInterface<int> {
 protected:
  LongNames() {
    options.codePage = GetParam();
    for (const std::string* n : {&kLongAscii, &kCyrillic, &kJapanese}) makeFile("c/W/" + *n, "x");
  }
  // The companion's part: the handed-over line through the shell.
  void runHandedOver(const std::string& dir = "c/W") {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(host(dir).c_str()) != 0) _exit(126);
      execl("/bin/sh", "sh", "-c", handedOver().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  // The DOS names of the three files, in listing order.
  std::vector<std::string> dosNames() {
    std::vector<std::string> out;
    for (int k = 1; k <= listing(kWindow1).count; ++k) {
      std::string n = entryName(kWindow1, k);
      if (n != ".." && n != "A" && n != "B" && n != "C" && n != "FOO.TXT") out.push_back(n);
    }
    return out;
  }
};

TEST_P(LongNames, AMarkedSetRunsOncePerFileWithEveryNameWhole) {
  const Route routes[] = {
      {"passes run directly, the last handed over", "805 -\r\n", ""},
      {"through the batch file", "805 +\r\n", ""},
      {"inside the filer", "805 -\r\n", "$*"},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(host("c/log.txt"));
    configure(std::string("printf '%%s\\n' $M >> $D/log.txt") + r.suffix, r.extra);
    forgetState();
    run({"C:\\W", "D:\\B"});
    startAtCursor();
    std::vector<std::string> names = dosNames();
    ASSERT_EQ(names.size(), 3u);
    std::vector<const char*> marks;
    for (const std::string& n : names) marks.push_back(n.c_str());
    mark(marks);
    int code = runCommand();
    if (*r.suffix == '\0') {
      ASSERT_EQ(code, exit_code::Quit) << messageArea();
      runHandedOver();
    }
    std::vector<std::string> got = lines("c/log.txt");
    ASSERT_EQ(got.size(), 3u) << messageArea();
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {kLongAscii, kCyrillic, kJapanese};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

// Enter, E and the like give "$C": the long name goes whole, through the
// batch file where the companion's line is too short for it.
TEST_P(LongNames, TheNameUnderTheCursorIsNeverRefused) {
  int i = 0;
  for (const std::string* name : {&kLongAscii, &kCyrillic, &kJapanese}) {
    SCOPED_TRACE(*name);
    std::string dir = "c/one" + std::to_string(++i);
    makeDir(dir);
    makeFile(dir + "/" + *name, "x");
    configure("printf '%%s\\n' $C >> $D/log.txt");
    std::filesystem::remove(host("c/log.txt"));
    forgetState();
    startIn(dir);
    run();
    startAtCursor();
    moveTo(entryName(kWindow1, 2));
    ASSERT_EQ(runCommand(), exit_code::Quit) << messageArea();
    runHandedOver(dir);
    EXPECT_EQ(lines("c/log.txt"), std::vector<std::string>{*name});
  }
}

// "$?" after a macro: the line being edited already holds the long name,
// which the editor never cuts.
TEST_P(LongNames, ALineToEditThatHoldsALongNameIsNotCut) {
  makeDir("c/edit");
  makeFile("c/edit/" + kLongAscii, "x");
  configure("printf '%%s\\n' $C$? >> $D/log.txt");
  std::filesystem::remove(host("c/log.txt"));
  forgetState();
  startIn("c/edit");
  run();
  startAtCursor();
  moveTo(entryName(kWindow1, 2));
  type(letter('y'));
  typeLine(" ");
  ASSERT_EQ(run(), exit_code::Quit) << messageArea();
  runHandedOver("c/edit");
  EXPECT_EQ(lines("c/log.txt"), std::vector<std::string>{kLongAscii});
}

INSTANTIATE_TEST_SUITE_P(CodePages, LongNames, ::testing::Values(437, 932),
                         [](const auto& info) { return "cp" + std::to_string(info.param); });

}  // namespace
}  // namespace kd::exec_test
