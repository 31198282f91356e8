// Time of one directory load (search, listing, sort, cursor, drawing) on a
// directory of 1,000 and of 100,000 files, on the headless machine. Prints
// figures; never fails on a slow machine.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "console/window_display.h"
#include "core/filer.h"
#include "dir/load_window.h"
#include "dir/storage.h"
#include "machine/headless/headless.h"

namespace {

using Clock = std::chrono::steady_clock;

void MakeFiles(const std::filesystem::path& dir, int n) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < n; ++i) {
    char name[32];
    // Mixed lengths and case, so some names need aliases as real trees do.
    std::snprintf(name, sizeof name, i % 3 ? "f%06d.txt" : "A long name %d.text", i);
    std::ofstream(dir / name) << i;
  }
}

double MedianMs(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Measure(const std::filesystem::path& root, int files, int repeats) {
  std::filesystem::path dir = root / ("d" + std::to_string(files));
  MakeFiles(dir, files);
  kd::HeadlessOptions o;
  o.drives = {{'C', dir.string()}};
  o.hostCwd = dir.string();
  o.emsPages = 6;
  auto machine = kd::makeHeadlessMachine(o);
  kd::Filer f(*machine);
  f.settings.switches[kd::sw::SortDirectory] = 1;
  kd::SetUpListingStorage(f);
  kd::SetUpGeometry(f);
  kd::StateBlock& s = f.state();
  s.exitPath = s.lastPath = "C:\\";
  s.win(1).path = "C:\\";
  s.win(1).mask = "*.*";
  s.win(1).setCursorRow(1);
  std::vector<double> ms;
  for (int i = 0; i < repeats; ++i) {
    auto t0 = Clock::now();
    kd::LoadWindow(f, 1, "C:\\F000500.TXT");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::printf("LoadWindow, %7d files: %9.3f ms median of %d (first %9.3f ms), %d listed\n", files,
              MedianMs(ms), repeats, ms.front(), int(f.listingOf(1).count));
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kd-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::path root = tmpl;
  Measure(root, 1000, 21);
  Measure(root, 100000, 5);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
