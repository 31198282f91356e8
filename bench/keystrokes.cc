// CPU time per key of the whole filer on the headless machine: 10,000
// cursor moves, page moves and marks in a window of 1,000 entries. Each
// figure is (start-up + keys) minus start-up alone, divided by the keys.
// Prints figures; never fails on a slow machine.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <vector>

#include "app/run_filer.h"
#include "common.h"
#include "machine/headless/headless.h"
#include "machine/headless/keys.h"
#include "model/filer.h"

namespace {

using kd::bench::Median;

namespace fs = std::filesystem;
constexpr int kKeys = 10000, kEntries = 1000;

const char kKdDef[] = "001 Q\r\n016 [SPC]\r\n031 T\r\n"
                      "812 -\r\n819 -\r\n813 -\r\n";

struct Tree {
  fs::path root;
  kd::HeadlessOptions options;
};

Tree MakeTree() {
  std::string tmpl = (fs::temp_directory_path() / "kd-keys-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::exit(1);
  Tree t{tmpl, {}};
  fs::create_directories(t.root / "c" / "d");
  fs::create_directories(t.root / "k");
  // 999 files and "..": 1,000 entries.
  for (int i = 1; i < kEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d.TXT", i);
    std::ofstream(t.root / "c" / "d" / name) << i;
  }
  std::ofstream(t.root / "k" / "KD.DEF", std::ios::binary) << kKdDef;
  t.options.drives = {{'C', (t.root / "c").string()}, {'K', (t.root / "k").string()}};
  t.options.hostCwd = (t.root / "c" / "d").string();
  t.options.environment = {{"KDDEF", (t.root / "k").string()}};
  return t;
}

double CpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// One whole run of the filer with these keys; its CPU seconds.
double Run(const Tree& t, const std::vector<kd::Keystroke>& keys) {
  auto machine = kd::makeHeadlessMachine(t.options);
  for (const auto& k : keys) kd::scriptedKeyboard(*machine).push(k);
  double t0 = CpuSeconds();
  kd::RunFiler(*machine, {});
  return CpuSeconds() - t0;
}

void Measure(const Tree& t, const char* what, const std::vector<kd::Keystroke>& keys) {
  std::vector<double> base, with;
  for (int i = 0; i < 5; ++i) {
    base.push_back(Run(t, {}));
    with.push_back(Run(t, keys));
  }
  double perKey = (Median(with) - Median(base)) / double(keys.size());
  std::printf("%-28s %8.2f us per key (%zu keys, start-up %.2f ms)\n", what, perKey * 1e6, keys.size(),
              Median(base) * 1e3);
}

// Down to the end and Up back, so every key moves the cursor.
std::vector<kd::Keystroke> CursorMoves() {
  std::vector<kd::Keystroke> keys;
  for (int i = 0; int(keys.size()) < kKeys; ++i)
    keys.push_back(kd::key((i / (kEntries - 1)) % 2 ? kd::scan::Up : kd::scan::Down));
  return keys;
}

std::vector<kd::Keystroke> PageMoves() {
  std::vector<kd::Keystroke> keys;
  const int pages = kEntries / 16;
  for (int i = 0; int(keys.size()) < kKeys; ++i)
    keys.push_back(kd::key((i / pages) % 2 ? kd::scan::PgUp : kd::scan::PgDn));
  return keys;
}

// MARK FILES down the whole listing, back to the top, and again (which
// unmarks): the mark list grows to 1,000 nodes and shrinks again.
std::vector<kd::Keystroke> Marks() {
  std::vector<kd::Keystroke> keys;
  while (int(keys.size()) < kKeys) {
    for (int i = 0; i < kEntries - 1 && int(keys.size()) < kKeys; ++i)
      keys.push_back(kd::key(kd::scan::Space, ' '));
    keys.push_back(kd::letter('t'));
  }
  return keys;
}

}  // namespace

int main() {
  Tree t = MakeTree();
  Measure(t, "cursor up/down", CursorMoves());
  Measure(t, "page up/down", PageMoves());
  Measure(t, "mark files", Marks());
  std::error_code ec;
  fs::remove_all(t.root, ec);
  return 0;
}
