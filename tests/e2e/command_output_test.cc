// What the user sees of a command through the real r and kd with the
// shipped KD.DEF: the output of a command that waits for a key stays in
// view with "Hit anykey to continue...." until the key; names of any
// length and script reach the command whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/window_list.h"
#include "harness/pty_session.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::uint32_t crc32(std::string_view data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put16(std::string& out, unsigned v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A zip archive of one stored file, as unzip reads it.
void writeZip(const fs::path& path, const std::string& name, const std::string& content) {
  std::uint32_t crc = crc32(content);
  std::string local, central, end;
  put32(local, 0x04034b50);
  put16(local, 10), put16(local, 0), put16(local, 0), put16(local, 0), put16(local, 0x21);
  put32(local, crc), put32(local, std::uint32_t(content.size())), put32(local, std::uint32_t(content.size()));
  put16(local, unsigned(name.size())), put16(local, 0);
  local += name + content;
  put32(central, 0x02014b50);
  put16(central, 20), put16(central, 10), put16(central, 0), put16(central, 0), put16(central, 0);
  put16(central, 0x21);
  put32(central, crc), put32(central, std::uint32_t(content.size())),
      put32(central, std::uint32_t(content.size()));
  put16(central, unsigned(name.size())), put16(central, 0), put16(central, 0), put16(central, 0),
      put16(central, 0);
  put32(central, 0), put32(central, 0);
  central += name;
  put32(end, 0x06054b50);
  put16(end, 0), put16(end, 0), put16(end, 1), put16(end, 1);
  put32(end, std::uint32_t(central.size())), put32(end, std::uint32_t(local.size()));
  put16(end, 0);
  std::ofstream(path, std::ios::binary) << local << central << end;
}

// The shipped KD.DEF beside the programs, the work directory on C:, the
// other window on H:.
struct Shipped {
  TempDir root, tmpdir;
  Shipped() {
    fs::create_directories(root / "c/work");
    fs::create_directories(root / "home");
  }
  PtyOptions options() {
    PtyOptions o;
    o.argv = {bin("r"), bin("kd"), "C:\\work", "H:\\"};
    o.cwd = root / "c/work";
    o.env = {{"ZORVA_DRIVES", "C=" + (root / "c") + ",H=" + (root / "home")},
             {"TMPDIR", tmpdir.path()},
             {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"TMP", "COMSPEC", "ZORVA_RESIDENT", "KDDEF"};
    return o;
  }
};

bool filerBack(const Screen& s) { return s.altScreen && s.contains("the Zorva's Filer"); }

TEST(CommandOutput, ShiftXUnpacksAndTheOutputStaysInViewUntilTheKey) {
  if (!fs::exists("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
  Shipped run;
  writeZip(run.root / "c/work/pack.zip", "inside.txt", "packed\n");
  PtySession s(run.options());
  ASSERT_TRUE(s.waitFor(filerBack)) << s.screen().text();
  ASSERT_TRUE(moveCursorTo(s, "pack.zip ")) << s.screen().text();
  s.type("X");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) {
    return !sc.altScreen && sc.contains("Hit anykey to continue....") && sc.contains("Archive:  pack.zip") &&
           sc.contains("inside.txt");
  })) << s.screen().text();
  EXPECT_EQ(slurp(run.root / "home/inside.txt"), "packed\n");
  // It stays so: the filer waits for the key on the normal screen.
  ASSERT_TRUE(s.waitSettled());
  Screen waiting = s.screen();
  EXPECT_FALSE(waiting.altScreen);
  EXPECT_TRUE(waiting.contains("Hit anykey to continue....")) << waiting.text();
  EXPECT_TRUE(waiting.cursorVisible);
  auto prompt = waiting.find("Hit anykey to continue....");
  ASSERT_TRUE(prompt);
  EXPECT_EQ(waiting.cursorRow, prompt->first);
  EXPECT_EQ(waiting.cursorCol, prompt->second + int(std::string_view("Hit anykey to continue....").size()));
  s.type(" ");
  ASSERT_TRUE(s.waitFor([](const Screen& sc) { return filerBack(sc) && sc.contains("inside.txt "); }))
      << s.screen().text();
  s.type("q");
  EXPECT_EQ(s.waitExit(), 0);
}

}  // namespace
}  // namespace kd::test
