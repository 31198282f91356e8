// --help of the three programs, run as plain processes: no terminal, no
// companion. It says what the program is for on standard output and ends
// with 0; an unknown option of r still ends with its usage and 2.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

struct Ran {
  int code = -1;
  std::string out, err;
};

// Runs argv with standard input from /dev/null and the outputs in files,
// outside any companion.
Ran runProgram(std::vector<std::string> argv) {
  TempDir dir;
  std::string out = dir / "out", err = dir / "err";
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("ZORVA_RESIDENT");
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0), dup2(o, 1), dup2(e, 2);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileText(out), fileText(err)};
}

struct HelpCase {
  const char* program;
  std::vector<const char*> saysWhat;  // words the text must hold
};

class Help : public ::testing::TestWithParam<HelpCase> {};

TEST_P(Help, SaysWhatTheProgramIsForAndEndsWithZero) {
  const HelpCase& c = GetParam();
  Ran r = runProgram({bin(c.program), "--help"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind(std::string("usage: ") + c.program + " ", 0), 0u) << r.out;
  for (const char* word : c.saysWhat) EXPECT_NE(r.out.find(word), std::string::npos) << word;
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Help,
    ::testing::Values(HelpCase{"r", {"companion", "--cd-file FILE", "exit code"}},
                      HelpCase{"kd", {"file manager", "PATH1", "ZORVA_DRIVES", "KDDEF", "TMP"}},
                      HelpCase{"kdj", {"Japanese", "PATH1", "ZORVA_DRIVES", "KDDEF", "TMP"}}),
    [](const auto& info) { return std::string(info.param.program); });

TEST(Usage, AnUnknownOptionOfTheCompanionEndsWithTwo) {
  Ran r = runProgram({bin("r"), "--no-such-option"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("usage: r ", 0), 0u) << r.err;
}

}  // namespace
}  // namespace kd::test
