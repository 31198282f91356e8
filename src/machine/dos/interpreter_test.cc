/*
 * Runs command lines through a real host shell and checks the exit code, the files written and the
 * drive and directory DOS is left in. The environment and any extra drives are set before boot(),
 * and runInterpreter then picks the shell and builds the child's environment from those options.
 */
#include <sys/resource.h>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class InterpreterTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // COMSPEC holds a DOS path here, which names no host program, so SHELL supplies the shell.
    environment = {{"PATH", "/usr/bin:/bin"}, {"COMSPEC", "C:\\COMMAND.COM"}, {"SHELL", "/bin/sh"}};
  }
};

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// The lowest descriptors not open now, as pipe() would take them.
std::vector<int> FreeDescriptors(int n) {
  std::vector<int> free;
  for (int fd = 0; int(free.size()) < n; ++fd)
    if (!IsOpen(fd)) free.push_back(fd);
  return free;
}

// With room for one pipe only, the shell's report pipe is made and the
// second pipe fails: the call fails and leaves no descriptor open.
TEST_F(InterpreterTest, APipeThatCannotBeMadeLeavesNoDescriptorOpen) {
  boot();
  std::vector<int> free = FreeDescriptors(3);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit room = saved;
  // The limit is one above the highest descriptor allowed. With 3, 4 and 5 free it becomes 5: the
  // first pipe takes 3 and 4, and the second finds nothing.
  room.rlim_cur = rlim_t(free[2]);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &room), 0);
  int code = -1;
  DosError e = dos->runInterpreter("/c true", code);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_EQ(e, DosError::NotEnoughMemory);
  EXPECT_FALSE(IsOpen(free[0]));
  EXPECT_FALSE(IsOpen(free[1]));
}

TEST_F(InterpreterTest, RunsSlashCLinesThroughTheShell) {
  boot();
  int code = -1;
  // The shell's exit status comes back in code; a nonzero one is no DosError.
  ASSERT_EQ(dos->runInterpreter("/c echo made > out.txt; exit 3", code), DosError::Ok);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(readAll("OUT.TXT"), "made\n");
}

TEST_F(InterpreterTest, TheCurrentDirectoryFollowsTheChild) {
  tree.dir("one");
  tree.dir("one/two");
  tree.dir("elsewhere");
  extraDrives['E'] = tree.path("elsewhere");
  boot();
  int code = -1;
  ASSERT_EQ(dos->runInterpreter("/c cd one/two", code), DosError::Ok);
  EXPECT_EQ(code, 0);
  DosText cwd;
  ASSERT_EQ(dos->currentDirectory(0, cwd), DosError::Ok);
  EXPECT_EQ(cwd, "ONE\\TWO");
  // The directory is followed even when the line ends in failure. The shell reports a host path,
  // which must come back as drive E:.
  ASSERT_EQ(dos->runInterpreter("/c cd " + tree.path("elsewhere") + " && exit 1", code), DosError::Ok);
  EXPECT_EQ(code, 1);
  // Drives count from 0 for A: here, but from 1 in currentDirectory, where 0 is the current drive.
  EXPECT_EQ(dos->currentDrive(), 4);  // E:
  ASSERT_EQ(dos->currentDirectory(3, cwd), DosError::Ok);
  EXPECT_EQ(cwd, "ONE\\TWO");  // C: keeps its own
}

TEST_F(InterpreterTest, ComspecWhenItNamesAHostProgramAndHooksAround) {
  // A shell named myshell is not known to report its directory, so it gets the line unchanged and
  // $2 is exactly "hello world".
  tree.file("myshell", "#!/bin/sh\necho \"$1 $2\" > \"$PWD/args\"\n");
  chmod(tree.path("myshell").c_str(), 0755);
  // /bin/false would exit with 1, so a code of 0 shows that COMSPEC won.
  environment = {{"COMSPEC", tree.path("myshell")}, {"SHELL", "/bin/false"}};
  boot();
  int before = 0, after = 0;
  dos->setChildHooks({[&] { ++before; }, [&] { ++after; }});
  int code = -1;
  ASSERT_EQ(dos->runInterpreter("/c hello world", code), DosError::Ok);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readAll("ARGS"), "-c hello world\n");
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
}

TEST_F(InterpreterTest, TheChildGetsTheDosEnvironment) {
  environment.push_back({"KD_TEST_VALUE", "from the options"});
  boot();
  int code = -1;
  // The child shell expands the variable, and printf adds no newline, so the file holds just the
  // value.
  ASSERT_EQ(dos->runInterpreter("/c printf %s \"$KD_TEST_VALUE\" > env.txt", code), DosError::Ok);
  EXPECT_EQ(readAll("ENV.TXT"), "from the options");
}

}  // namespace
}  // namespace kd::testing_dos
