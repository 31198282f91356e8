// Time of one directory load (search, listing, sort, cursor, drawing) on a
// directory of 1,000 and of 100,000 files, on the headless machine: the
// first load of a fresh machine (the machine reads the whole directory
// once, for stable aliases) and the loads after it. Prints figures; never
// fails on a slow machine.
#include "dir/load_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

#include "common.h"
#include "console/window_display.h"
#include "machine/headless/headless.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace {

using kd::bench::Median;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void MakeFiles(const std::filesystem::path& dir, int n) {
  std::filesystem::create_directories(dir);
  for (int i = 0; i < n; ++i) {
    char name[32];
    // Some long names, so aliases are made as in real trees.
    std::snprintf(name, sizeof name, i % 3 ? "f%06d.txt" : "A long name %d.text", i);
    std::ofstream(dir / name) << i;
  }
}

struct Window {
  std::unique_ptr<kd::Machine> machine;
  std::unique_ptr<kd::Filer> filer;
};

Window OpenOn(const std::filesystem::path& dir) {
  kd::HeadlessOptions o;
  o.drives = {{'C', dir.string()}};
  o.hostCwd = dir.string();
  o.emsPages = 6;
  Window w{kd::makeHeadlessMachine(o), nullptr};
  w.filer = std::make_unique<kd::Filer>(*w.machine);
  kd::Filer& f = *w.filer;
  f.settings.switches[kd::sw::SortDirectory] = 1;
  kd::SetUpListingStorage(f.storage, f.machine.dos, f.machine.ems, f.machine.video, f.settings);
  kd::SetUpGeometry(f.screen);
  kd::StateBlock& s = f.state();
  s.exitPath = s.lastPath = "C:\\";
  s.win(kd::kWindow1).path = "C:\\";
  s.win(kd::kWindow1).mask = "*.*";
  s.win(kd::kWindow1).setCursorRow(1);
  return w;
}

double TimeLoad(kd::Filer& f) {
  auto t0 = Clock::now();
  kd::LoadWindow(f.windowLoad(), kd::kWindow1, "C:\\F000500.TXT");
  return MsSince(t0);
}

void Measure(const std::filesystem::path& root, int files, int repeats) {
  std::filesystem::path dir = root / ("d" + std::to_string(files));
  MakeFiles(dir, files);
  // The machine does not trust a listing of a directory changed within the
  // last second: wait, so the figures are those of a settled directory.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  Window w = OpenOn(dir);
  double first = TimeLoad(*w.filer);
  std::vector<double> again;
  for (int i = 0; i < repeats; ++i) again.push_back(TimeLoad(*w.filer));
  std::printf("LoadWindow, %6d files: first %8.3f ms, then %8.3f ms (median of %d); %d listed\n", files,
              first, Median(again), repeats, int(w.filer->listingOf(kd::kWindow1).count));
}

}  // namespace

int main() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kd-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  std::filesystem::path root = tmpl;
  Measure(root, 1000, 21);
  Measure(root, 100000, 9);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
