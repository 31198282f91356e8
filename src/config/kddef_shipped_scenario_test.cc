// The shipped KD.DEF through the whole start-up: it loads, and a few of
// its keys do what its comments say on the US keyboard of a terminal.
#include <filesystem>
#include <fstream>

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

std::string ShippedKdDef() {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "../../KD.DEF", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShippedKdDefScenario : public Scenario {
 protected:
  ShippedKdDefScenario() { writeKdDef(ShippedKdDef()); }
};

TEST_F(ShippedKdDefScenario, StartsAndQuitsWithQ) {
  type(letter('q'));
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(filer().quitFlag);
}

TEST_F(ShippedKdDefScenario, BackslashKeyGoesToTheRootAndBackspaceUp) {
  makeDir("c/a/b");
  startIn("c/a/b");
  type(key(scan::Backspace, 0x08));
  type(letter('q'));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  forgetState();
  type(letter('\\'));  // gives "]" through the key table: bound as the second key
  type(letter('q'));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(path(kWindow1), "C:\\");
}

}  // namespace
}  // namespace kd::scenario
