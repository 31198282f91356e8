// Windows that follow the disk: the CPU that r and kd use while another
// program adds 100 files a second to the directory a window shows, beside
// the same with the switch off and an idle filer; and how long a new file
// takes to appear in the window. Prints figures; fails on nothing.
//
//   bench_live_view [BUILD_DIR]   (default: KD_BUILD_DIR, else the parent
//                                  of this program's folder)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// User and system time of a process, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// r and the filer it runs.
double sessionCpu(pid_t r) {
  double sum = cpuSeconds(r);
  std::ifstream children("/proc/" + std::to_string(r) + "/task/" + std::to_string(r) + "/children");
  for (pid_t child; children >> child;) sum += cpuSeconds(child);
  return sum;
}

struct Setup {
  kd::test::TempDir dir, kddef;
  std::string build;
  Setup(std::string b, bool follow) : build(fs::absolute(b).string()) {
    fs::create_directories(dir.path() + "/w");
    for (int i = 0; i < 200; ++i) std::ofstream(dir.path() + "/w/old" + std::to_string(i) + ".txt") << i;
    std::ofstream(kddef / "KD.DEF") << "001 Q\n802 +\n813 -\n830 " << (follow ? "+" : "-") << "\n";
  }
  PtyOptions options() const {
    PtyOptions o;
    o.argv = {build + "/r", build + "/kd", "C:\\W", "C:\\W"};
    o.cwd = dir.path();
    o.env = {{"ZORVA_DRIVES", "C=" + dir.path()}, {"KDDEF", kddef.path()}, {"SHELL", "/bin/sh"}};
    o.unsetEnv = {"ZORVA_RESIDENT", "TMP", "COMSPEC"};
    return o;
  }
};

bool listed(const Screen& s) { return s.contains("OLD") || s.contains("old"); }

// CPU per wall second over `seconds`, a new file every 1000 / rate ms.
double cpuWhileWriting(PtySession& s, const Setup& setup, int rate, double seconds, int& made) {
  made = 0;
  double before = sessionCpu(s.pid());
  auto start = Clock::now();
  for (int due = 0; MsSince(start) < seconds * 1000;) {
    for (due = int(MsSince(start) * rate / 1000); made < due; ++made)
      std::ofstream(setup.dir.path() + "/w/new" + std::to_string(made) + ".txt") << "x";
    s.waitFor([](const Screen&) { return false; }, 5);
  }
  return (sessionCpu(s.pid()) - before) / (MsSince(start) / 1000);
}

// From a file made to its name on the screen.
std::vector<double> latencies(PtySession& s, const Setup& setup, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    std::string name = "aaa" + std::to_string(i);
    auto start = Clock::now();
    std::ofstream(setup.dir.path() + "/w/" + name + ".txt") << "x";
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    if (s.waitFor([&](const Screen& sc) { return sc.contains(name) || sc.contains(upper); }, 5000))
      out.push_back(MsSince(start));
    else if (std::getenv("KD_BENCH_DEBUG"))
      std::printf("%s\n", s.screen().text().c_str());
    s.waitFor([](const Screen&) { return false; }, 600);  // past the half second between re-reads
  }
  return out;
}

void run(const std::string& build, bool follow) {
  Setup setup(build, follow);
  PtySession s(setup.options());
  if (!s.waitFor(listed, 30000)) {
    std::printf("  the filer did not show its window\n");
    return;
  }
  int made = 0;
  std::printf("switch 830 %s, a directory of 200 files in both windows\n", follow ? "on " : "off");
  if (follow) {
    // Names that sort at the top, so each shows on the first page.
    std::vector<double> l = latencies(s, setup, 9);
    double worst = l.empty() ? -1 : *std::max_element(l.begin(), l.end());
    std::printf("  a new file on the screen after     %6.1f ms median, %.1f ms at most (%zu of 9 seen)\n",
                Median(l), worst, l.size());
  }
  double idle = cpuWhileWriting(s, setup, 0, 5, made);
  std::printf("  idle, 5 s                          %6.2f %% of a core\n", idle * 100);
  double busy = cpuWhileWriting(s, setup, 100, 10, made);
  std::printf("  a writer adding 100 files/s, 10 s  %6.2f %% of a core (%d files made, the listing\n"
              "                                     holds at most 1,024)\n",
              busy * 100, made);
  s.type("q");
  s.waitExit(5000);
}

}  // namespace

int main(int argc, char** argv) {
  std::string build = kd::bench::BuildDir(argc > 1 ? argv[1] : "");
  if (!fs::exists(build + "/kd") || !fs::exists(build + "/r")) {
    std::printf("no kd or r in %s\n", build.c_str());
    return 0;
  }
  run(build, true);
  run(build, false);
  return 0;
}
