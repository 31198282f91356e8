// --help and --version of the three programs, run as plain processes: no
// terminal, no companion. Each says its part on standard output and ends
// with 0; an unknown option ends with one line naming it, with the usage,
// and 2; after -- an argument that looks like an option is a path.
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
// outside any companion, in a session of its own: without a controlling
// terminal, the filer cannot reach the one the tests were started from.
Ran runProgram(std::vector<std::string> argv) {
  TempDir dir;
  std::string out = dir / "out", err = dir / "err";
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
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

class Version : public ::testing::TestWithParam<const char*> {};

TEST_P(Version, NamesTheProgramAndItsVersionAndEndsWithZero) {
  for (const char* option : {"--version", "-V"}) {
    Ran r = runProgram({bin(GetParam()), option});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind(std::string(GetParam()) + " " + KD_VERSION + "\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

// One line on stderr that names the option and holds the usage; nothing
// on stdout; code 2. Options after an unknown one change nothing.
TEST_P(Version, AnUnknownOptionIsOneLineAndCodeTwo) {
  std::string program = GetParam();
  for (std::vector<std::string> args :
       {std::vector<std::string>{"--no-such-option"}, {"-x", "--help"}, {"--no-such-option", "--version"}}) {
    args.insert(args.begin(), bin(program));
    Ran r = runProgram(args);
    EXPECT_EQ(r.code, 2) << args[1];
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.rfind(program + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(args[1]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: " + program + " [--help] [--version]"), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Version, ::testing::Values("r", "kd", "kdj"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Usage, TheCompanionsCdFileNeedsItsFile) {
  Ran r = runProgram({bin("r"), "--cd-file"});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find("--cd-file"), std::string::npos) << r.err;
}

// kd with no terminal refuses to start, so a path argument is told from an
// option by the refusal (code 1) against the option's code 2.
TEST(Usage, AfterTwoDashesADirectoryNamedLikeAnOptionIsAPath) {
  Ran asOption = runProgram({bin("kd"), "-x"});
  EXPECT_EQ(asOption.code, 2);
  Ran asPath = runProgram({bin("kd"), "--", "-x"});
  EXPECT_EQ(asPath.code, 1) << asPath.err;
  EXPECT_NE(asPath.err.find("terminal"), std::string::npos) << asPath.err;
  // r's options end at PROGRAM: what follows is the program's.
  Ran program = runProgram({bin("r"), "--", bin("kd"), "--version"});
  EXPECT_EQ(program.code, 0) << program.err;
  EXPECT_EQ(program.out.rfind(std::string("kd ") + KD_VERSION, 0), 0u) << program.out;
}

}  // namespace
}  // namespace kd::test
