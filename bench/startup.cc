// Start-up: from the start of the program in a pseudo-terminal to its first
// complete frame on a directory of 1,000 and of 100,000 files, for kd
// (through r) and, where installed, mc and vifm on the same directory; and
// the peak resident set of each (the sum of VmHWM over the program's
// processes at that moment). Prints figures; fails on nothing.
//
//   bench_startup [BUILD_DIR]     (default: KD_BUILD_DIR, else the parent
//                                  of this program's folder)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/pty_session.h"

namespace {

namespace fs = std::filesystem;
using kd::test::PtyOptions;
using kd::test::PtySession;
using kd::test::Screen;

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
};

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
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    r.rssKiB = treeHwmKiB(s.pid());
  }
  if (c.quitKeys.empty()) s.sendSignal(SIGTERM);  // r passes it on to the filer
  else s.type(c.quitKeys);
  if (!s.waitExit(5000)) s.sendSignal(SIGTERM);
  s.waitExit(5000);
  return r;
}

Result measure(const Contender& c, const std::string& dir, const std::string& home) {
  std::vector<Result> runs;
  for (int i = 0; i < 3; ++i) runs.push_back(measureOnce(c, dir, home));
  std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.ms < b.ms; });
  return runs[1];  // the median
}

bool shows(const Screen& s, const char* a, const char* b) { return s.contains(a) && s.contains(b); }

std::vector<Contender> contenders(const std::string& build) {
  std::vector<Contender> out;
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
  std::string build = fs::absolute(argc > 1 ? argv[1] : kd::test::buildDir()).string();
  kd::test::TempDir root;
  std::string home = root / "home";
  fs::create_directories(home);
  std::vector<Contender> all = contenders(build);
  if (all.empty()) {
    std::puts("startup: nothing to measure (no kd built, no mc, no vifm)");
    return 0;
  }
  std::printf("%-12s %10s %14s %14s\n", "program", "files", "first frame", "peak RSS");
  for (int count : {1000, 100000}) {
    std::string dir = root / ("d" + std::to_string(count));
    makeFiles(dir, count);
    for (const Contender& c : all) {
      Result r = measure(c, dir, home);
      if (r.ms < 0) std::printf("%-12s %10d %14s %14s\n", c.name.c_str(), count, "no frame", "-");
      else std::printf("%-12s %10d %11.1f ms %10ld KiB\n", c.name.c_str(), count, r.ms, r.rssKiB);
      std::fflush(stdout);
    }
  }
  return 0;
}
