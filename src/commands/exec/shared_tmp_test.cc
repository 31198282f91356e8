// A TMP that other users may write into (a sticky world-writable folder):
// what another user put there under the names of the filer's files is
// never opened, written, read back or run, whatever the kernel's rule for
// files of others in sticky folders (fs.protected_regular) says.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/exec/exec_fixture.h"

namespace kd::exec_test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr const char* kSysctl = "/proc/sys/fs/protected_regular";

std::string ReadSysctl() {
  std::ifstream in(kSysctl);
  std::string v;
  in >> v;
  return v;
}

bool WriteSysctl(const std::string& value) {
  std::ofstream out(kSysctl);
  out << value << "\n";
  out.flush();
  return bool(out) && ReadSysctl() == value;
}

// The kernel rule at a value for the test's length, put back afterwards.
// The rule is the whole machine's: every run of these tests (in parallel,
// by other checkouts too) takes the same lock first, so none sees another's
// value or puts back one that was not there.
class ProtectedRegular {
 public:
  explicit ProtectedRegular(const std::string& value)
      : lock_(open("/tmp/kd-protected-regular.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) return;
    saved_ = ReadSysctl();
    set_ = saved_ == value || WriteSysctl(value);
  }
  ~ProtectedRegular() {
    if (!saved_.empty() && ReadSysctl() != saved_) WriteSysctl(saved_);
    if (lock_ >= 0) close(lock_);  // lets the next run go
  }
  bool set() const { return set_; }

 private:
  int lock_ = -1;
  std::string saved_;
  bool set_ = false;
};

class SharedTmp : public ExecScenario, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "planting another user's file needs root";
    rule_ = std::make_unique<ProtectedRegular>(GetParam());
    if (!rule_->set()) GTEST_SKIP() << "fs.protected_regular cannot be set to " << GetParam() << " here";
    ASSERT_EQ(chmod(host("tmp").c_str(), 01777), 0);
  }
  // A file of another user, writable by all, as an attacker leaves it.
  void plant(const std::string& name, const std::string& text) {
    std::string path = host("tmp/" + name);
    std::ofstream(path) << text;
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  }
  std::unique_ptr<ProtectedRegular> rule_;
};

TEST_P(SharedTmp, AnotherUsersBatchFileIsNeitherWrittenNorRun) {
  const std::string planted = "id > ROOTPWNED\n";
  plant("!zorva!.bat", planted);
  configure("echo one#;echo two");
  start();
  EXPECT_EQ(runCommand(), exit_code::ScriptEnded);  // not handed over: nothing runs
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_EQ(hostFile("tmp/!zorva!.bat"), planted);  // neither written, nor removed at the start
  struct stat st {};
  ASSERT_EQ(lstat(host("tmp/!zorva!.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_NE(messageArea().find("Can't create tempolary file."), std::string::npos);
}

TEST_P(SharedTmp, ALinkInTheBatchFilesPlaceIsNotFollowed) {
  makeFile("c/target", "keep\n");
  ASSERT_EQ(symlink(host("c/target").c_str(), host("tmp/!zorva!.bat").c_str()), 0);
  ASSERT_EQ(lchown(host("tmp/!zorva!.bat").c_str(), kNobody, kNobody), 0);
  configure("echo one#;echo two");
  start();
  runCommand();
  EXPECT_FALSE(handedOverAtAll());
  EXPECT_EQ(hostFile("c/target"), "keep\n");
}

TEST_P(SharedTmp, AnotherUsersMarkFileListIsLeftAsItWas) {
  plant("markfile.lst", "theirs\n");
  configure("cat $F > $D/list.txt$*");
  start();
  runCommand();
  EXPECT_EQ(hostFile("tmp/markfile.lst"), "theirs\n");
  EXPECT_EQ(hostFile("c/list.txt"), "theirs\n");  // the command read it: the filer did not write it
}

TEST_P(SharedTmp, AnotherUsersWorkFileMarksNothingAndStays) {
  configure("true$*");
  start();
  plant("!zorva!.$$$", "FOO.TXT\nA\n");
  runCommand();
  EXPECT_TRUE(markedInListing(kWindow1).empty());
  EXPECT_EQ(hostFile("tmp/!zorva!.$$$"), "FOO.TXT\nA\n");
}

// The user's own files there are made new each time, for the user alone.
TEST_P(SharedTmp, TheUsersOwnFilesAreMadeNewForTheUserAlone) {
  std::ofstream(host("tmp/!zorva!.bat")) << "stale\n";
  ASSERT_EQ(chmod(host("tmp/!zorva!.bat").c_str(), 0666), 0);
  configure("echo one#;echo two");
  start();
  EXPECT_EQ(runCommand(), exit_code::Quit);
  EXPECT_EQ(batchLines(), (std::vector<std::string>{"echo one", "echo two"}));
  struct stat st {};
  ASSERT_EQ(lstat(host("tmp/!zorva!.bat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

INSTANTIATE_TEST_SUITE_P(ProtectedRegular, SharedTmp, ::testing::Values("0", "1"),
                         [](const auto& info) { return std::string("protected_regular_") + info.param; });

}  // namespace
}  // namespace kd::exec_test
