// The long-name view of the shipped KD.DEF in a 120-column terminal, on
// a tree named as /usr/share/doc is: the names listed in full, one found
// by typing part of its long name, copied with F5, and the copy line
// naming the file by its real name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kF5 = "\x1b[15~", kEnter = "\r";
constexpr int kFirstListRow = 6, kLastListRow = 27, kColumns = 120;

constexpr const char* kPackages[] = {
    "adwaita-icon-theme",    "alsa-topology-conf", "alsa-ucm-conf",           "ca-certificates",
    "fonts-dejavu-core",     "gir1.2-glib-2.0",    "libgdk-pixbuf2.0-common", "libglib2.0-0",
    "python3-pkg-resources", "xdg-user-dirs",
};

// Window 1's list rows, as the terminal shows them.
std::string window1(const Screen& s) {
  std::string out;
  for (int r = kFirstListRow; r <= kLastListRow; ++r) {
    std::string row = s.row(r);
    out += row.substr(0, row.find("║║")) + "\n";
  }
  return out;
}

TEST(LongNamesSession, ListsFindsAndCopiesByTheHostNames) {
  TempDir root;
  fs::create_directories(root / "c/doc");
  fs::create_directories(root / "c/copies");
  for (const char* name : kPackages) {
    fs::create_directories(root / ("c/doc/" + std::string(name)));
    std::ofstream(root / ("c/doc/" + std::string(name) + "/copyright")) << name;
  }
  std::ofstream(root / "c/doc/Установка и настройка.txt") << "install";
  PtyOptions o;
  o.argv = {bin("r"), bin("kd"), root / "c/doc", root / "c/copies"};
  o.cwd = root / "c";
  o.rows = 30;
  o.columns = kColumns;
  o.env = {{"ZORVA_DRIVES", "C=" + (root / "c")}, {"SHELL", "/bin/sh"}, {"LANG", "C.UTF-8"}};
  o.unsetEnv = {"KDDEF", "TMP", "COMSPEC", "ZORVA_RESIDENT"};  // the shipped KD.DEF beside kd
  PtySession s(o);

  // Every name in full, none as an alias.
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return window1(sc).find("xdg-user-dirs") != std::string::npos;
  })) << s.screen().text();
  std::string listed = window1(s.screen());
  for (const char* name : kPackages)
    EXPECT_NE(listed.find(std::string(" ") + name + " "), std::string::npos) << name;
  EXPECT_NE(listed.find(" Установка и настройка.txt "), std::string::npos) << listed;
  EXPECT_EQ(listed.find('~'), std::string::npos) << listed;

  // "/" and part of the long name: the window narrows to it.
  s.type("/");
  ASSERT_TRUE(s.waitForText("Enter Filename : ")) << s.screen().text();
  s.type("python3-p");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    std::string w = window1(sc);
    return w.find("python3-pkg-resources") != std::string::npos &&
           w.find("alsa-ucm-conf") == std::string::npos;
  })) << s.screen().text();
  s.type(kEnter);
  ASSERT_TRUE(s.waitForText("Exit ....")) << s.screen().text();

  // F5 copies it; the copy line names the file by its host path.
  s.type(kF5);
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return sc.contains("Last chance to stop.") || sc.contains("finished....");
  })) << s.screen().text();
  if (s.screen().contains("Last chance to stop.")) s.type("y");
  ASSERT_TRUE(s.waitForText("finished....")) << s.screen().text();
  EXPECT_TRUE(s.screen().contains(
      "copy C:/doc/python3-pkg-resources/copyright ---> C:/copies/python3-pkg-resources/copyright ...."))
      << s.screen().text();
  std::ifstream copied(root / "c/copies/python3-pkg-resources/copyright");
  std::string content((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "python3-pkg-resources");

  s.type("q");
  EXPECT_EQ(s.waitExit(), 0) << s.screen().text();
}

}  // namespace
}  // namespace kd::test
