// Time to the viewer's first full screen on the headless machine, for text
// files of 64 KiB, 1 MiB and 1 GiB, a binary file of 1 GiB and a file of
// carriage returns (bytes that make no lines, so the screen comes after
// the first 64 KiB): the viewer reads only what the screen needs, so the
// figure must not grow with the file. Each figure is (start-up + VIEW FILE + Esc) minus start-up alone,
// the median of 11 runs, wall time (the file is read from disk). The big
// files are sparse past their first MiB of text, which reads the same.
// Prints figures; never fails on a slow machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/run_filer.h"
#include "common.h"
#include "machine/headless/headless.h"
#include "machine/headless/keys.h"
#include "model/filer.h"

namespace {

using kd::bench::Median;

namespace fs = std::filesystem;
constexpr std::int64_t kMiB = 1 << 20, kGiB = std::int64_t(1) << 30;

const char kKdDef[] = "001 Q\r\n029 V\r\n812 -\r\n819 -\r\n813 -\r\n";

struct Tree {
  fs::path root;
  kd::HeadlessOptions options;
};

enum class Content { Text, Zeros, CarriageReturns };

// Lines of text (or carriage returns) up to min(size, 1 MiB), then a hole
// (zeros) up to size.
void MakeFile(const fs::path& path, std::int64_t size, Content content) {
  {
    std::ofstream out(path, std::ios::binary);
    if (content == Content::CarriageReturns) out << std::string(std::size_t(std::min(size, kMiB)), '\r');
    std::int64_t written = 0;
    for (int i = 1; content == Content::Text && written < std::min(size, kMiB); ++i) {
      std::string line = "line " + std::to_string(i) + " of a text file, with a tab\there and some words\n";
      out << line;
      written += std::int64_t(line.size());
    }
  }
  if (truncate(path.c_str(), off_t(size)) != 0) std::exit(1);
}

Tree MakeTree(std::int64_t size, Content content) {
  std::string tmpl = (fs::temp_directory_path() / "kd-view-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::exit(1);
  Tree t{tmpl, {}};
  fs::create_directories(t.root / "c" / "d");
  fs::create_directories(t.root / "k");
  MakeFile(t.root / "c" / "d" / "FILE.TXT", size, content);
  std::ofstream(t.root / "k" / "KD.DEF", std::ios::binary) << kKdDef;
  t.options.drives = {{'C', (t.root / "c").string()}, {'K', (t.root / "k").string()}};
  t.options.hostCwd = (t.root / "c" / "d").string();
  t.options.environment = {{"KDDEF", (t.root / "k").string()}};
  return t;
}

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One whole run of the filer with these keys; its wall seconds.
double Run(const Tree& t, const std::vector<kd::Keystroke>& keys) {
  auto machine = kd::makeHeadlessMachine(t.options);
  for (const auto& k : keys) kd::scriptedKeyboard(*machine).push(k);
  double t0 = Seconds();
  kd::RunFiler(*machine, {});
  return Seconds() - t0;
}

void Measure(const char* what, std::int64_t size, Content content) {
  Tree t = MakeTree(size, content);
  std::vector<kd::Keystroke> keys = {kd::letter('v'), kd::key(kd::scan::Esc, 0x1B)};
  std::vector<double> base, with;
  for (int i = 0; i < 11; ++i) {
    base.push_back(Run(t, {}));
    with.push_back(Run(t, keys));
  }
  std::printf("%-24s %8.3f ms to the first screen (start-up %.2f ms)\n", what,
              (Median(with) - Median(base)) * 1e3, Median(base) * 1e3);
  std::error_code ec;
  fs::remove_all(t.root, ec);
}

}  // namespace

int main() {
  Measure("text, 64 KiB", 64 * 1024, Content::Text);
  Measure("text, 1 MiB", kMiB, Content::Text);
  Measure("text, 1 GiB", kGiB, Content::Text);
  Measure("binary zeros, 1 GiB", kGiB, Content::Zeros);
  Measure("carriage returns, 1 MiB", kMiB, Content::CarriageReturns);
  return 0;
}
