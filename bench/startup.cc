// Start-up: from the start of the program in a pseudo-terminal to its first
// complete frame on a directory of 1,000 and of 100,000 files, for kd
// (through r) and, where installed, mc and vifm on the same directory; and
// the peak resident set of each (the sum of VmHWM over the program's
// processes at that moment). Prints figures; fails on nothing.
//
// The harness's own share comes first: this program started again as a
// child that at once writes one line with the moment it wrote it. Its
// figure is the start of a dynamically linked C++ program in the pty, and
// beside it the delay between a write and the harness seeing it (the
// harness waits in poll on the pty, so that delay is the reading and the
// terminal emulation, not a polling interval).
//
//   bench_startup [BUILD_DIR]     (default: KD_BUILD_DIR, else the parent
//                                  of this program's folder)
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/pty_session.h"

namespace {

namespace fs = std::filesystem;
using kd::test::PtyOptions;
using kd::test::PtySession;
using kd::test::Screen;

constexpr const char* kFloorName = "(harness)";

struct Contender {
  std::string name;
  std::vector<std::string> argv;
  std::function<bool(const Screen&)> complete;  // the first complete frame
  std::string quitKeys;
};

std::vector<pid_t> children(pid_t pid) {
  std::vector<pid_t> out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t c; in >> c;) out.push_back(c);
  return out;
}

long hwmKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

long treeHwmKiB(pid_t pid) {
  long sum = hwmKiB(pid);
  for (pid_t c : children(pid)) sum += treeHwmKiB(c);
  return sum;
}

bool onPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

void makeFiles(const std::string& dir, int count) {
  fs::create_directories(dir);
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "/f%06d.txt", i);  // 8.3 names: no aliases
    std::ofstream(dir + name) << i;
  }
}

struct Result {
  double ms = -1;
  long rssKiB = 0;
  double seenAfterWriteMs = -1;  // the trivial child only
};

// steady_clock is CLOCK_MONOTONIC, the same in every process.
double monotonicMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The trivial child: one line, with the moment it is written, then it
// waits for the SIGTERM that ends every measured program here.
[[noreturn]] void emitAndWait() {
  char line[64];
  int n = std::snprintf(line, sizeof line, "X.TXT free %.3f\r\n", monotonicMs());
  (void)!write(1, line, std::size_t(n));
  for (;;) pause();
}

std::optional<double> writtenAtMs(const Screen& s) {
  auto at = s.find("free ");
  if (!at) return std::nullopt;
  std::string row = s.row(at->first);
  return std::stod(row.substr(row.find("free ") + 5));
}

Result measureOnce(const Contender& c, const std::string& dir, const std::string& home) {
  PtyOptions o;
  o.argv = c.argv;
  o.cwd = dir;
  o.env = {{"HOME", home}, {"ZORVA_DRIVES", "C=" + dir}, {"MC_SKIN", "default"}};
  o.unsetEnv = {"ZORVA_RESIDENT", "TMP"};
  auto start = std::chrono::steady_clock::now();
  PtySession s(o);
  Result r;
  if (s.waitFor(c.complete, 60000)) {
    auto seen = std::chrono::steady_clock::now();
    r.ms = std::chrono::duration<double, std::milli>(seen - start).count();
    r.rssKiB = treeHwmKiB(s.pid());
    if (c.name == kFloorName)
      if (auto written = writtenAtMs(s.screen()))
        r.seenAfterWriteMs =
            std::chrono::duration<double, std::milli>(seen.time_since_epoch()).count() - *written;
  }
  if (c.quitKeys.empty()) s.sendSignal(SIGTERM);  // r passes it on to the filer
  else s.type(c.quitKeys);
  if (!s.waitExit(5000)) s.sendSignal(SIGTERM);
  s.waitExit(5000);
  return r;
}

// Medians: of 11 runs on the small directory, where a run is a few
// milliseconds and the host's noise is as large; of 3 on the large one.
Result measure(const Contender& c, const std::string& dir, const std::string& home, int count) {
  std::vector<Result> runs;
  for (int i = 0, n = count <= 1000 ? 11 : 3; i < n; ++i) runs.push_back(measureOnce(c, dir, home));
  std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.ms < b.ms; });
  return runs[runs.size() / 2];
}

bool shows(const Screen& s, const char* a, const char* b) { return s.contains(a) && s.contains(b); }

std::string selfPath() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, std::size_t(n)) : "bench_startup";
}

std::vector<Contender> contenders(const std::string& build) {
  std::vector<Contender> out;
  out.push_back({kFloorName, {selfPath(), "--emit"},
                 [](const Screen& s) { return shows(s, ".TXT", "free"); }, ""});
  if (fs::exists(build + "/kd") && fs::exists(build + "/r"))
    out.push_back({"kd (r kd)", {build + "/r", build + "/kd"},
                   // kd lists the first 1024 entries of the directory, so any
                   // name will do, with the windows' bottom figures
                   [](const Screen& s) { return shows(s, ".TXT", "free"); }, ""});
  if (onPath("mc"))
    out.push_back({"mc", {"mc", "--nosubshell", "--nomouse"},
                   [](const Screen& s) { return shows(s, "f000000.txt", "Help"); }, "\x1b" "0"});
  if (onPath("vifm"))
    out.push_back({"vifm", {"vifm"},
                   [](const Screen& s) { return s.contains("f000000.txt"); }, ":qa!\r"});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--emit") emitAndWait();
  std::string build = fs::absolute(argc > 1 ? argv[1] : kd::test::buildDir()).string();
  kd::test::TempDir root;
  std::string home = root / "home";
  fs::create_directories(home);
  std::vector<Contender> all = contenders(build);
  if (all.size() == 1) {
    std::puts("startup: nothing to measure (no kd built, no mc, no vifm)");
    return 0;
  }
  std::printf("%-12s %10s %14s %14s\n", "program", "files", "first frame", "peak RSS");
  for (int count : {1000, 100000}) {
    std::string dir = root / "d";
    dir += std::to_string(count);  // not "d" + ...: GCC 12 warns of a false overlap there
    makeFiles(dir, count);
    for (const Contender& c : all) {
      Result r = measure(c, dir, home, count);
      if (r.ms < 0) std::printf("%-12s %10d %14s %14s\n", c.name.c_str(), count, "no frame", "-");
      else if (c.name == kFloorName)
        std::printf("%-12s %10d %11.1f ms %14s   (seen %.2f ms after its write)\n", c.name.c_str(),
                    count, r.ms, "-", r.seenAfterWriteMs);
      else std::printf("%-12s %10d %11.1f ms %10ld KiB\n", c.name.c_str(), count, r.ms, r.rssKiB);
      std::fflush(stdout);
    }
  }
  return 0;
}
