// The installed programs: cmake --install into a prefix of the test's own,
// then the installed r started from another directory finds the kd beside
// it, and kd the KD.DEF the installation ships, to the first frame; r finds
// kd on PATH too, and a window path after -- may look like an option; kd
// started alone starts the r beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

struct Installed {
  TempDir root;  // prefix/ the installation, c/ drive C:, home/ an empty home
  std::string prefix = root / "prefix";
  Installed() {
    fs::create_directories(root / "c/work/-x");
    fs::create_directories(root / "home");
    std::ofstream(root / "c/work/note1.txt") << 1;
    std::ofstream(root / "c/work/-x/inside.txt") << 2;
    std::string command = "cmake --install '" + buildDir() + "' --prefix '" + prefix + "' >/dev/null";
    installed = std::system(command.c_str()) == 0;
  }
  PtyOptions options(std::vector<std::string> argv) {
    PtyOptions o;
    o.argv = std::move(argv);
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")},
             {"HOME", root / "home"},
             {"SHELL", "/bin/sh"},
             {"PATH", prefix + "/bin:/usr/bin:/bin"}};
    o.unsetEnv = {"KDDEF", "XDG_CONFIG_HOME", "TMP", "COMSPEC", "ZORVA_RESIDENT", "ZORVA_EMS"};
    return o;
  }
  bool installed = false;
};

TEST(Installed, RFromAnotherDirectoryStartsTheKdBesideItWithTheShippedKdDef) {
  Installed i;
  ASSERT_TRUE(i.installed);
  ASSERT_FALSE(fs::exists(i.root / "home/.config/kd/KD.DEF"));
  PtySession s(i.options({i.prefix + "/bin/r"}));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return sc.contains("the Zorva's Filer Version 2.57x") && sc.contains("note1.txt") &&
           sc.contains("files(");
  })) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// kdj's first screen, the file listed by its short name or its long one.
bool kdjShown(const Screen& sc) {
  return sc.contains("the Zorva's Filer Version 2.57x") && (sc.contains("NOTE1") || sc.contains("note1.txt"));
}

// kdj looks for KD.DEF in the same places.
TEST(Installed, KdjFindsTheShippedKdDefToo) {
  Installed i;
  ASSERT_TRUE(i.installed);
  PtySession s(i.options({i.prefix + "/bin/r", "kdj"}));
  ASSERT_TRUE(s.waitFor(kdjShown)) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// The installation's bin/ is not on PATH: r kdj is still the kdj beside r.
TEST(Installed, RStartsTheKdjBesideItWhenBinIsNotOnPath) {
  Installed i;
  ASSERT_TRUE(i.installed);
  PtyOptions o = i.options({i.prefix + "/bin/r", "kdj"});
  o.env.push_back({"PATH", "/usr/bin:/bin"});
  PtySession s(o);
  ASSERT_TRUE(s.waitFor(kdjShown)) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

TEST(Installed, RFindsKdOnPathAndADashedDirectoryIsAWindowPath) {
  Installed i;
  ASSERT_TRUE(i.installed);
  // An r with no kd beside it: the kd is the one on PATH.
  fs::create_directories(i.root / "lone");
  fs::copy_file(i.prefix + "/bin/r", i.root / "lone/r");
  PtySession s(i.options({i.root / "lone/r", "kd", "--", "-x"}));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return sc.contains("inside.txt") && sc.contains("files("); }))
      << s.screen().text();
  EXPECT_TRUE(s.screen().contains("C:/work/-x/*.*")) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

// kd typed in a shell that has no kd function: the installed kd starts the
// r beside it, which starts it with the window paths.
TEST(Installed, KdAloneFromPathStartsTheFilerThroughTheRBesideIt) {
  Installed i;
  ASSERT_TRUE(i.installed);
  PtySession s(i.options({"kd", "--", "-x"}));
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return sc.contains("the Zorva's Filer Version 2.57x") && sc.contains("inside.txt") &&
           sc.contains("files(");
  })) << s.screen().text();
  EXPECT_TRUE(s.screen().contains("C:/work/-x/*.*")) << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace kd::test
