// Start-up: from the start of a program in a 100 x 30 pseudo-terminal to
// its first complete frame with both windows on one directory of 1,000,
// 10,000 and 100,000 files, for kd (through r), the peers mc, vifm and nnn
// where installed, and two floors built beside this program: floor reads
// the directory, stats every entry, sorts and writes one screen in one
// write; floor1024 stats only the first 1,024 entries, as kd lists. Min
// and median over the rounds, each median's ratio to the floors, and the
// peak resident set at the frame (VmHWM; for kd its own and r's apart).
// Prints figures; fails on nothing.
//
// The harness's own share comes first in each size: this program started
// again as a child that at once writes one line with the moment it wrote
// it, and the delay between that write and the harness seeing it; then
// the same child started through r, which is r's share of kd's figure.
// After kd's rows, a hand-over round trip in kd: SHELL with "true", from
// its Enter to the complete frame again.
//
//   bench_startup [--rounds N] [--sizes 1000,10000] [--only kd,nnn]
//                 [--pinned N] [--also OTHER_BUILD_DIR]... [BUILD_DIR]
//     (after the sizes, the first frame at N files (default 1,000; 0:
//      none) again with this program and every contender on one CPU, as
//      taskset -c 0 runs them: what a busy or a two-core machine gives)
//     (--also measures the kd and r of another build beside, as "kd@2",
//      a second one as "kd@3" and so on;
//      "kd C=/" is kd with its default drives, C: on /, as a user starts it)
//     (default build folder: KD_BUILD_DIR, else the parent of this
//      program's folder; default rounds 11, 9 and 7 by size)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sched.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "common.h"
#include "harness/pty_session.h"
#include "kd_screen.h"

namespace {

namespace fs = std::filesystem;
using kd::bench::KdFrame;
using kd::test::PtyOptions;
using kd::test::PtySession;
using kd::test::Screen;

constexpr int kRows = 30, kColumns = 100;
constexpr const char* kHarness = "(harness)";

struct Contender {
  std::string name;
  std::vector<std::string> argv;
  // The first complete frame on a directory of count files.
  std::function<bool(const Screen&, int count)> complete;
  std::string quitKeys;    // empty: SIGTERM
  bool companion = false;  // kd under r: the two resident sets apart
  bool hostRoot = false;   // kd with its default drives (C: is /), not C: on the directory
  std::string kddef = {};  // KDDEF, when not the shipped KD.DEF beside kd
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
  long rssKiB = 0;               // the program's processes together
  long companionKiB = 0;         // r alone, for kd
  double seenAfterWriteMs = -1;  // the harness child only
};

// steady_clock is CLOCK_MONOTONIC, the same in every process.
double monotonicMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

Result measureOnce(const Contender& c, const std::string& dir, const std::string& home, int count) {
  PtyOptions o;
  o.argv = c.argv;
  o.cwd = dir;
  o.rows = kRows;
  o.columns = kColumns;
  // PWD too: nnn starts where PWD says.
  // A configuration folder of the peers' own in HOME (the harness names none).
  o.env = {{"HOME", home},
           {"PWD", dir},
           {"ZORVA_DRIVES", "C=" + dir},
           {"MC_SKIN", "default"},
           {"XDG_CONFIG_HOME", home + "/.config"}};
  o.unsetEnv = {"ZORVA_RESIDENT", "TMP", "KDDEF", "ZORVA_EMS"};
  if (!c.kddef.empty()) {
    o.env.push_back({"KDDEF", c.kddef});
    std::erase(o.unsetEnv, "KDDEF");
  }
  if (c.hostRoot) {
    o.env.erase(std::remove_if(o.env.begin(), o.env.end(), [](auto& e) { return e.first == "ZORVA_DRIVES"; }),
                o.env.end());
    o.unsetEnv.push_back("ZORVA_DRIVES");
  }
  auto start = std::chrono::steady_clock::now();
  PtySession s(o);
  Result r;
  if (s.waitFor([&](const Screen& sc) { return c.complete(sc, count); }, 60000)) {
    auto seen = std::chrono::steady_clock::now();
    r.ms = std::chrono::duration<double, std::milli>(seen - start).count();
    r.rssKiB = treeHwmKiB(s.pid());
    if (c.companion) {
      r.companionKiB = hwmKiB(s.pid());
      r.rssKiB -= r.companionKiB;
    }
    if (c.name == kHarness)
      if (auto written = writtenAtMs(s.screen()))
        r.seenAfterWriteMs =
            std::chrono::duration<double, std::milli>(seen.time_since_epoch()).count() - *written;
  } else {
    std::fprintf(stderr, "%s: no complete frame; the screen:\n%s", c.name.c_str(), s.screen().text().c_str());
  }
  if (c.quitKeys.empty())
    s.sendSignal(SIGTERM);  // r passes it on to the filer
  else
    s.type(c.quitKeys);
  if (!s.waitExit(5000)) s.sendSignal(SIGTERM);
  s.waitExit(5000);
  return r;
}

struct Figures {
  double min = -1, median = -1;
  Result atMedian;
  double seenAfterWriteMs = -1;
};

Figures figuresOf(std::vector<Result> runs) {
  std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) { return a.ms < b.ms; });
  Figures f;
  if (std::any_of(runs.begin(), runs.end(), [](const Result& r) { return r.ms < 0; })) return f;
  f.min = runs.front().ms;
  f.atMedian = runs[runs.size() / 2];
  f.median = f.atMedian.ms;
  return f;
}

// One round of each first that is not counted: it fills the caches (the
// directory's inodes, a peer's first-run configuration under HOME). Then
// the contenders take turns round by round, so that a change in the
// machine's load weighs on all of them alike.
std::map<std::string, Figures> measure(const std::vector<Contender>& all, const std::string& dir,
                                       const std::string& home, int count, int rounds) {
  std::map<std::string, std::vector<Result>> runs;
  for (const Contender& c : all) measureOnce(c, dir, home, count);
  for (int i = 0; i < rounds; ++i)
    for (const Contender& c : all) runs[c.name].push_back(measureOnce(c, dir, home, count));
  std::map<std::string, Figures> got;
  for (auto& [name, results] : runs) got[name] = figuresOf(results);
  return got;
}

// A row of the screen shows text twice: both panes drew that line.
bool twice(const Screen& s, const std::string& text) {
  for (int r = 0; r < s.rows; ++r) {
    std::string row = s.row(r);
    std::size_t at = row.find(text);
    if (at != std::string::npos && row.find(text, at + text.size()) != std::string::npos) return true;
  }
  return false;
}

std::string fileName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "f%06d.txt", i);
  return name;
}

std::size_t countOf(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A hand-over round trip: in a running kd (through r), SHELL with the
// line "true", from the Enter that ends the line to the complete frame
// again (the filer's screen entered once more). Min and median in ms.
struct HandOver {
  double min = -1, median = -1;
  bool restarted = false;  // r started the filer again (a new process)
};

HandOver measureHandOver(const std::string& build, const std::string& dir, const std::string& home,
                         int rounds) {
  PtyOptions o;
  o.argv = {build + "/r", build + "/kd"};
  o.cwd = dir;
  o.rows = kRows;
  o.columns = kColumns;
  o.env = {{"HOME", home}, {"PWD", dir}, {"ZORVA_DRIVES", "C=" + dir}, {"SHELL", "/bin/sh"}};
  o.unsetEnv = {"ZORVA_RESIDENT", "TMP", "KDDEF", "ZORVA_EMS", "COMSPEC"};
  PtySession s(o);
  std::vector<double> ms;
  HandOver h;
  if (!s.waitFor([](const Screen& sc) { return KdFrame(sc); }, 60000)) return h;
  std::vector<pid_t> filer = children(s.pid());
  for (int i = 0; i < rounds + 1; ++i) {  // the first round is not counted
    s.type("x");
    if (!s.waitFor([](const Screen& sc) { return sc.contains("Command shell --- "); }, 20000)) return h;
    std::size_t entered = countOf(s.output(), "\x1b[?1049h");
    auto start = std::chrono::steady_clock::now();
    s.type("true\r");
    bool back = s.waitFor(
        [&](const Screen& sc) {
          return sc.altScreen && countOf(s.output(), "\x1b[?1049h") > entered && KdFrame(sc) &&
                 !sc.contains("Command shell --- ");
        },
        60000);
    if (!back) return h;
    if (i > 0)
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  h.restarted = children(s.pid()) != filer;
  s.sendSignal(SIGTERM);
  s.waitExit(5000);
  std::sort(ms.begin(), ms.end());
  h.min = ms.front();
  h.median = ms[ms.size() / 2];
  return h;
}

// The shipped KD.DEF with its long-name view (switch 829) off: the DOS
// listing of 8.3 names and aliases.
std::string dosListingKdDef(const std::string& build, const std::string& dir) {
  std::ifstream in(build + "/KD.DEF", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t at = text.find("\n829 +");
  if (at != std::string::npos) text[at + 5] = '-';
  std::string path = dir + "/KD.DEF";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::vector<Contender> contenders(const std::string& build, const std::vector<std::string>& also,
                                  const std::string& scratch) {
  std::string here = fs::path(kd::bench::SelfPath()).parent_path().string();
  std::vector<Contender> out;
  out.push_back({kHarness,
                 {kd::bench::SelfPath(), "--emit"},
                 [](const Screen& s, int) { return s.contains(".TXT") && s.contains("free"); },
                 ""});
  // The companion's own share: r starting the trivial child.
  if (fs::exists(build + "/r"))
    out.push_back({"r (harness)",
                   {build + "/r", kd::bench::SelfPath(), "--emit"},
                   [](const Screen& s, int) { return s.contains(".TXT") && s.contains("free"); },
                   "",
                   true});
  for (const char* floor : {"floor", "floor1024"})
    if (fs::exists(here + "/" + floor))
      out.push_back(
          {floor,
           {here + "/" + floor},
           [](const Screen& s, int count) { return s.contains("floor " + std::to_string(count + 2)); },
           ""});
  // "kd (r kd)": the shipped KD.DEF, the long-name view on; "kd 829-":
  // the same with the DOS listing.
  if (fs::exists(build + "/kd") && fs::exists(build + "/r")) {
    out.push_back({"kd (r kd)",
                   {build + "/r", build + "/kd"},
                   [](const Screen& s, int) { return KdFrame(s); },
                   "",
                   true});
    out.push_back({"kd 829-",
                   {build + "/r", build + "/kd"},
                   [](const Screen& s, int) { return KdFrame(s); },
                   "",
                   true,
                   false,
                   dosListingKdDef(build, scratch)});
  }
  // The same with C: on /, as a user starts it: the directory's parents
  // are listed for their short names.
  if (fs::exists(build + "/kd") && fs::exists(build + "/r"))
    out.push_back({"kd C=/",
                   {build + "/r", build + "/kd"},
                   [](const Screen& s, int) { return KdFrame(s); },
                   "",
                   true,
                   true});
  for (std::size_t i = 0; i < also.size(); ++i)
    out.push_back({"kd@" + std::to_string(i + 2),
                   {also[i] + "/r", also[i] + "/kd"},
                   [](const Screen& s, int) { return KdFrame(s); },
                   "",
                   true});
  if (kd::bench::OnPath("mc"))
    out.push_back(
        {"mc",
         {"mc", "-u", "-d", "-X"},
         // the last line of both panels, and the key bar under them
         [](const Screen& s, int) { return twice(s, fileName(kRows - 11)) && s.contains("10Quit"); },
         "\x1b"
         "0"});
  if (kd::bench::OnPath("vifm"))
    out.push_back({"vifm",
                   {"vifm"},
                   // the last line of both panes, and the position line
                   [](const Screen& s, int count) {
                     return twice(s, fileName(kRows - 6)) && s.contains("1/" + std::to_string(count + 1));
                   },
                   ":qa!\r"});
  if (kd::bench::OnPath("nnn"))
    out.push_back({"nnn",
                   {"nnn"},
                   [](const Screen& s, int count) {
                     return s.contains(fileName(kRows - 5)) && s.contains("1/" + std::to_string(count));
                   },
                   ""});
  return out;
}

std::string ratio(double a, double b) {
  if (a < 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

// The first frame with this program and every contender on CPU 0 alone
// (children keep the mask they are started with), then the mask as it was.
void PinnedRows(const std::vector<Contender>& all, const kd::test::TempDir& root, const std::string& home,
                int count, int rounds) {
  cpu_set_t before, one;
  if (sched_getaffinity(0, sizeof before, &before) != 0) return;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) return;
  std::vector<Contender> pinned;
  for (const Contender& c : all)
    if (c.name == "floor" || c.name == "floor1024" || c.name == "kd (r kd)" || c.name == "nnn" ||
        c.name.rfind("kd@", 0) == 0)
      pinned.push_back(c);
  std::string dir = root / "pinned";
  makeFiles(dir, count);
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  std::map<std::string, Figures> got = measure(pinned, dir, home, count, rounds);
  auto median = [&](const char* name) { return got.count(name) ? got[name].median : -1.0; };
  for (const Contender& c : pinned) {
    const Figures& f = got[c.name];
    std::printf("%8d %-10s %9.1f %9.1f %7s %10s %7s   (all on CPU 0)\n", count, c.name.c_str(), f.min,
                f.median, ratio(f.median, median("floor")).c_str(),
                ratio(f.median, median("floor1024")).c_str(), ratio(f.median, median("nnn")).c_str());
  }
  std::printf("%8d rounds %d, all on CPU 0\n", count, rounds);
  fs::remove_all(dir);
  sched_setaffinity(0, sizeof before, &before);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--emit") emitAndWait();
  int rounds = 0;
  std::vector<int> sizes = {1000, 10000, 100000};
  std::vector<std::string> only;  // names, or their first word ("kd")
  std::string build;
  std::vector<std::string> also;
  int pinnedCount = 1000;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc)
      rounds = std::stoi(argv[++i]);
    else if (a == "--pinned" && i + 1 < argc)
      pinnedCount = std::stoi(argv[++i]);
    else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      for (const std::string& n : kd::bench::SplitList(argv[++i])) sizes.push_back(std::stoi(n));
    } else if (a == "--only" && i + 1 < argc)
      only = kd::bench::SplitList(argv[++i]);
    else if (a == "--also" && i + 1 < argc)
      also.push_back(fs::absolute(argv[++i]).string());
    else
      build = a;
  }
  build = kd::bench::BuildDir(build);
  kd::test::TempDir root;
  std::string home = root / "home";
  fs::create_directories(home + "/.config");
  std::vector<Contender> all = contenders(build, also, home);
  if (!only.empty())
    std::erase_if(all, [&](const Contender& c) {
      std::string word = c.name.substr(0, c.name.find_first_of(" @"));
      return std::find(only.begin(), only.end(), word) == only.end();
    });
  std::printf("first complete frame in a %dx%d pty, ms; ratios of the medians; peak RSS at the frame\n",
              kColumns, kRows);
  std::printf("%8s %-10s %9s %9s %7s %10s %7s %10s  %s\n", "files", "program", "min", "median", "/floor",
              "/floor1024", "/nnn", "peak RSS", "");
  for (int count : sizes) {
    std::string dir = root / "d";
    dir += std::to_string(count);  // not "d" + ...: GCC 12 warns of a false overlap there
    makeFiles(dir, count);
    // A directory changed within the last second is read afresh at every
    // look (its time stamp cannot yet be trusted), as a user's seldom is:
    // let it settle before the first round.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    int n = rounds > 0 ? rounds : count <= 1000 ? 11 : count <= 10000 ? 9 : 7;
    std::map<std::string, Figures> got = measure(all, dir, home, count, n);
    auto median = [&](const char* name) { return got.count(name) ? got[name].median : -1.0; };
    for (const Contender& c : all) {
      const Figures& f = got[c.name];
      if (f.median < 0) {
        std::printf("%8d %-10s %9s\n", count, c.name.c_str(), "no frame");
        continue;
      }
      std::string rss = "-", note;
      if (c.name == kHarness) {
        char text[64];
        std::snprintf(text, sizeof text, "(seen %.2f ms after its write)", f.atMedian.seenAfterWriteMs);
        note = text;
      } else {
        rss = std::to_string(f.atMedian.rssKiB) + " KiB";
        if (c.companion) note = "(r " + std::to_string(f.atMedian.companionKiB) + " KiB)";
      }
      std::printf("%8d %-10s %9.1f %9.1f %7s %10s %7s %10s  %s\n", count, c.name.c_str(), f.min, f.median,
                  ratio(f.median, median("floor")).c_str(), ratio(f.median, median("floor1024")).c_str(),
                  ratio(f.median, median("nnn")).c_str(), rss.c_str(), note.c_str());
      std::fflush(stdout);
    }
    if (got.count("kd (r kd)") && got.count("kd 829-") && got["kd 829-"].median > 0 &&
        got["kd (r kd)"].median > 0)
      std::printf("%8d %-10s %9s %9s   (long-name view on / off: first frame %.2f, kd's peak RSS %.2f)\n",
                  count, "829 on/off", "", "", got["kd (r kd)"].median / got["kd 829-"].median,
                  double(got["kd (r kd)"].atMedian.rssKiB) /
                      double(std::max<long>(got["kd 829-"].atMedian.rssKiB, 1)));
    bool wantKd = only.empty() || std::find(only.begin(), only.end(), "kd") != only.end();
    if (wantKd && got.count("kd (r kd)") && got["kd (r kd)"].median > 0) {
      HandOver h = measureHandOver(build, dir, home, n);
      if (h.median < 0)
        std::printf("%8d %-10s %9s\n", count, "hand-over", "no frame");
      else
        std::printf(
            "%8d %-10s %9.1f %9.1f   (median %.2f times kd's first frame; SHELL \"true\" and back%s)\n",
            count, "hand-over", h.min, h.median, h.median / got["kd (r kd)"].median,
            h.restarted ? ", the filer started again by r" : ", the filer stayed");
    }
    std::printf("%8d rounds %d\n", count, n);
    fs::remove_all(dir);
  }
  if (pinnedCount > 0) PinnedRows(all, root, home, pinnedCount, rounds > 0 ? rounds : 11);
  return 0;
}
