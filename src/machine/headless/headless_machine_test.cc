/*
 * Builds headless machines over a temporary drive C and checks what ends up in their state block
 * and what outlives them. The fixture makes a new directory for each test and deletes it
 * afterwards. The tests cover a fresh state file, a named one, an unusable one, and the exit
 * directory read back through a second Resident.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

#include "machine/headless/headless.h"

namespace kd {
namespace {

namespace fs = std::filesystem;

struct HeadlessMachineTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/kd-headless-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directory(dir / "sub dir");
  }
  void TearDown() override { fs::remove_all(dir); }
  HeadlessOptions options() {
    HeadlessOptions o;
    o.drives = {{'C', dir.string()}};
    o.hostCwd = dir.string();
    return o;
  }
};

TEST_F(HeadlessMachineTest, BuildsTheMachineWithAFreshBlock) {
  HeadlessOptions o = options();
  o.rows = 30;
  o.columns = 100;
  o.emsPages = 8;
  auto m = makeHeadlessMachine(o);
  ASSERT_TRUE(m->resident.attached());
  EXPECT_EQ(m->resident.handOver().pendingCommand.view(), "*ZORVA*");
  EXPECT_EQ(m->video.rows(), 30);
  EXPECT_EQ(m->video.columns(), 100);
  EXPECT_TRUE(m->ems.present());
  scriptedKeyboard(*m).push(Keystroke{0x1C, '\r', 0});
  EXPECT_EQ(m->keyboard->readKey().scan, 0x1C);
  // Copied out because the path is still needed after the machine is destroyed.
  std::string stateFile = m->resident.path();
  EXPECT_TRUE(fs::exists(stateFile));
  m.reset();
  EXPECT_FALSE(fs::exists(fs::path(stateFile).parent_path()));  // goes with the machine
}

TEST_F(HeadlessMachineTest, ANamedStateFileIsCreatedAndKept) {
  HeadlessOptions o = options();
  o.stateFile = (dir / "state").string();
  {
    // The inner block destroys this machine before the next one attaches, so the flag can reach
    // the second machine only through the file.
    auto m = makeHeadlessMachine(o);
    ASSERT_TRUE(m->resident.attached());
    m->resident.handOver().runFlag = 1;
  }
  auto again = makeHeadlessMachine(o);  // the filer started again on the same block
  ASSERT_TRUE(again->resident.attached());
  EXPECT_EQ(again->resident.handOver().runFlag, 1);
}

TEST_F(HeadlessMachineTest, ABadStateFileLeavesTheMachineWithoutTheCompanion) {
  // The file already exists, so makeHeadlessMachine creates nothing in its place and tries to
  // attach these 5000 bytes as they are.
  std::ofstream(dir / "foreign") << std::string(5000, 'x');
  HeadlessOptions o = options();
  o.stateFile = (dir / "foreign").string();
  EXPECT_FALSE(makeHeadlessMachine(o)->resident.attached());
}

TEST_F(HeadlessMachineTest, RecordsTheCurrentDirectoryInHostFormForTheCompanion) {
  auto m = makeHeadlessMachine(options());
  ASSERT_TRUE(ok(m->dos.changeDir("C:\\sub dir")));
  ASSERT_TRUE(m->recordExitDirectory());
  // A separate Resident on the same file shows that the directory is in the file, not just in the
  // machine's own object.
  Resident companion;
  ASSERT_TRUE(companion.attachFile(m->resident.path()));
  EXPECT_EQ(fs::path(companion.exitDirectory()), dir / "sub dir");
}

}  // namespace
}  // namespace kd
