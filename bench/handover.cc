// The hand-over round trip: an external command `true` handed over to r,
// which runs it and starts kd again, from the key to the next complete
// frame; beside it the first-frame time of r kd on the same directory of
// 1,000 files. Medians of 11 runs each. Prints figures; fails on nothing.
//
//   bench_handover [BUILD_DIR]   (default: KD_BUILD_DIR, else the parent
//                                 of this program's folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common.h"
#include "harness/pty_session.h"

namespace {

namespace fs = std::filesystem;
using kd::bench::Clock;
using kd::bench::Median;
using kd::bench::MsSince;
using kd::test::PtyOptions;
using kd::test::PtySession;
using kd::test::Screen;

// Odd, so that when every run succeeds the median is a real middle sample, the sixth of eleven.
constexpr int kRuns = 11;
constexpr std::string_view kEnterAltScreen = "\x1b[?1049h";

bool complete(const Screen& s) { return s.altScreen && s.contains(".TXT") && s.contains("free"); }

// The search resumes one character after each hit, so overlapping matches count too.
std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Setup {
  kd::test::TempDir dir, kddef;
  std::string build;
  // Made absolute because the session starts in dir, where a relative build path would no longer
  // resolve.
  explicit Setup(std::string b) : build(fs::absolute(b).string()) {
    char name[32];
    for (int i = 0; i < 1000; ++i) {
      std::snprintf(name, sizeof name, "/f%06d.txt", i);
      std::ofstream(dir.path() + name) << i;
    }
    // Kept in a folder of its own, so the measured directory holds just the 1,000 files. Q and Y
    // are the keys typed below: quit, and run `true`.
    std::ofstream(kddef / "KD.DEF") << "001 Q\n101 Y true\n813 -\n819 -\n";
  }
  PtyOptions options() const {
    PtyOptions o;
    o.argv = {build + "/r", build + "/kd"};
    o.cwd = dir.path();
    o.env = {{"ZORVA_DRIVES", "C=" + dir.path()}, {"KDDEF", kddef.path()}, {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"ZORVA_RESIDENT", "TMP", "COMSPEC"};
    return o;
  }
};

std::vector<double> firstFrames(const Setup& setup) {
  std::vector<double> out;
  for (int i = 0; i < kRuns; ++i) {
    auto start = Clock::now();
    PtySession s(setup.options());
    if (s.waitFor(complete, 30000)) out.push_back(MsSince(start));
    s.type("q");
    s.waitExit(5000);
  }
  return out;
}

std::vector<double> roundTrips(const Setup& setup) {
  std::vector<double> out;
  PtySession s(setup.options());
  if (!s.waitFor(complete, 30000)) return out;
  for (int i = 0; i < kRuns; ++i) {
    std::size_t starts = count(s.output(), kEnterAltScreen);
    auto start = Clock::now();
    s.type("y");
    bool back = s.waitFor(
        [&](const Screen& sc) { return count(s.output(), kEnterAltScreen) > starts && complete(sc); }, 30000);
    if (back) out.push_back(MsSince(start));
  }
  s.type("q");
  s.waitExit(5000);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Setup setup(kd::bench::BuildDir(argc > 1 ? argv[1] : ""));
  if (!fs::exists(setup.build + "/kd") || !fs::exists(setup.build + "/r")) {
    std::printf("no kd or r in %s\n", setup.build.c_str());
    return 0;
  }
  double first = Median(firstFrames(setup));
  double trip = Median(roundTrips(setup));
  std::printf("directory of 1,000 files, medians of %d runs\n", kRuns);
  std::printf("  first frame (r kd)            %8.1f ms\n", first);
  std::printf("  hand-over round trip (true)   %8.1f ms\n", trip);
  if (first > 0 && trip > 0) std::printf("  round trip / first frame      %8.2f\n", trip / first);
  return 0;
}
