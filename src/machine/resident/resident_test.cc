/*
 * Checks the state file through which two Resident objects pass a command, a run flag and an exit
 * directory. Where sharing matters, a test attaches two objects, filer and companion, to one file,
 * writes through the first and reads through the second. The other tests cover the ways to attach
 * (path, descriptor, environment variable), the files that must be refused, and removal on
 * detaching. The file begins with a signature and a block; a trailer for the exit directory may
 * follow.
 */
#include "machine/resident/resident.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kd {
namespace {

namespace fs = std::filesystem;

// Gives each test its own directory, so fixed names such as "state" cannot collide, and removes it
// with its contents afterwards.
struct ResidentTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array, not a pointer to a
    // literal.
    char tmpl[] = "/tmp/kd-resident-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of its statement, so the bytes are in the file before
  // the caller attaches to it.
  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
};

// The memory file the companion hands down: no one can shrink it under a
// mapping, and the filer finds it by the descriptor's name.
TEST_F(ResidentTest, TheStateMemoryCannotShrinkAndIsFoundByItsDescriptor) {
  unique_fd memory = createStateMemory();
  ASSERT_TRUE(memory);
  // Neither emptying the file nor cutting off just the trailer may succeed: touching a mapped page
  // past the end of a shortened file raises SIGBUS.
  EXPECT_NE(ftruncate(memory.get(), 0), 0);
  EXPECT_NE(ftruncate(memory.get(), kStateFileBytes), 0);
  struct stat st {};
  ASSERT_EQ(fstat(memory.get(), &st), 0);
  EXPECT_EQ(std::size_t(st.st_size), kStateFileWithTrailerBytes);
  Resident companion, filer;
  ASSERT_TRUE(companion.attachDescriptor(memory.get()));
  ASSERT_TRUE(filer.attachFile("/dev/fd/" + std::to_string(memory.get())));
  EXPECT_EQ(filer.handOver().pendingCommand.view(), "*ZORVA*");
  filer.handOver().runFlag = 1;
  EXPECT_EQ(companion.handOver().runFlag, 1);
}

TEST_F(ResidentTest, AFreshStateFileHoldsTheSignatureAndTheUnsetBlock) {
  std::string path = dir / "state";
  ASSERT_TRUE(createStateFile(path));
  // Compared for equality, so any extra group or other permission fails too.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::file_size(path), kStateFileWithTrailerBytes);
  Resident r;
  ASSERT_TRUE(r.attachFile(path));
  EXPECT_EQ(r.handOver().pendingCommand.view(), "*ZORVA*");
  EXPECT_EQ(r.handOver().runFlag, 0);
  // The last byte of the block shows that the mapping covers its full length.
  EXPECT_EQ(r.block()[kStateBlockBytes - 1], 0);
  EXPECT_FALSE(createStateFile(path));  // never over an existing file
}

TEST_F(ResidentTest, TheBlockIsSharedWithTheFile) {
  std::string path = dir / "state";
  ASSERT_TRUE(createStateFile(path));
  Resident filer, companion;
  ASSERT_TRUE(filer.attachFile(path));
  ASSERT_TRUE(companion.attachFile(path));
  filer.handOver().pendingCommand = "ls -l";
  filer.handOver().runFlag = 1;
  EXPECT_EQ(companion.handOver().pendingCommand.view(), "ls -l");
  EXPECT_EQ(companion.handOver().runFlag, 1);
}

TEST_F(ResidentTest, TheTrailerCarriesTheExitDirectory) {
  std::string path = dir / "state";
  ASSERT_TRUE(createStateFile(path));
  Resident filer, companion;
  ASSERT_TRUE(filer.attachFile(path));
  ASSERT_TRUE(companion.attachFile(path));
  EXPECT_EQ(companion.exitDirectory(), "");
  ASSERT_TRUE(filer.recordExitDirectory("/home/ann/a dir"));
  EXPECT_EQ(companion.exitDirectory(), "/home/ann/a dir");
  // A path as long as the whole trailer is refused, and the refusal must leave the directory
  // recorded before intact.
  EXPECT_FALSE(filer.recordExitDirectory(std::string(kTrailerBytes, 'x')));
  EXPECT_EQ(companion.exitDirectory(), "/home/ann/a dir");
}

TEST_F(ResidentTest, AFileWithoutTheTrailerStillAttaches) {
  std::string block(kStateBlockBytes, '\0');
  Resident r;
  ASSERT_TRUE(r.attachFile(file("old", std::string(kSignature, kSignatureBytes) + block)));
  EXPECT_FALSE(r.recordExitDirectory("/tmp"));
  EXPECT_EQ(r.exitDirectory(), "");
}

TEST_F(ResidentTest, NoCompanionWithoutAGoodStateFile) {
  std::string signature(kSignature, kSignatureBytes), block(kStateBlockBytes, '\0');
  std::string wrong = signature;
  wrong[3] = 'z';
  fs::create_directory(dir / "adir");
  // A plain blocking read-only open of a FIFO waits for a writer, so this case also checks that
  // attachFile() returns at all.
  mkfifo((dir / "fifo").c_str(), 0600);
  // Near misses as well as plain junk: "short" lacks one byte of the block, "wrong" differs in one
  // signature byte and "length" in the first one.
  for (std::string path :
       {std::string(dir / "missing"), file("empty", ""), file("short", signature + block.substr(1)),
        file("foreign", std::string(kStateFileBytes, 'Z')), file("wrong", wrong + block),
        file("length", "\x06" + signature.substr(1) + block), std::string(dir / "adir"),
        std::string(dir / "fifo")}) {
    Resident r;
    EXPECT_FALSE(r.attachFile(path)) << path;
    EXPECT_FALSE(r.attached());
  }
}

TEST_F(ResidentTest, AttachFollowsTheVariable) {
  std::string path = dir / "state";
  ASSERT_TRUE(createStateFile(path));
  const char* saved = std::getenv(kResidentVariable);
  // Copied because unsetenv and setenv may invalidate the pointer from getenv; afterwards saved is
  // only tested for null.
  std::string keep = saved ? saved : "";
  unsetenv(kResidentVariable);
  Resident none;
  EXPECT_FALSE(none.attach());
  setenv(kResidentVariable, path.c_str(), 1);
  Resident r;
  EXPECT_TRUE(r.attach());
  EXPECT_EQ(r.path(), path);
  if (saved)
    setenv(kResidentVariable, keep.c_str(), 1);
  else
    unsetenv(kResidentVariable);
}

TEST_F(ResidentTest, RemovesItsFileWhenAskedTo) {
  fs::path sub = dir / "private";
  fs::create_directory(sub);
  std::string path = sub / "state";
  ASSERT_TRUE(createStateFile(path));
  {
    Resident r;
    ASSERT_TRUE(r.attachFile(path));
    // The inner scope destroys r, which detaches it; the directory must then be gone, not just the
    // file.
    r.removeWhenDetached(sub);
  }
  EXPECT_FALSE(fs::exists(sub));
}

}  // namespace
}  // namespace kd
