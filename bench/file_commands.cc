// The file commands as a user runs them, beside the host tools they stand
// in for: kd started through r in a 100 x 30 pseudo-terminal on two
// windows, the keys typed, and the time from the keys to "finished...."
// on the screen (for FILE INFO., to its last line); the tool (rm -rf,
// cp -r, mv, du -s) started on the same tree. The two take turns round by
// round, each going first in every other round, on a tree made afresh
// where the work uses it up. Medians; the speed is the tool's time over
// kd's (above 1: kd is faster); the time per entry shows whether a work
// grows linearly. What kd left on the disk is checked after each of its
// runs, and a wrong result is printed beside the figures. The machine's
// load (the one-minute average) is printed with each row. Prints figures;
// fails on nothing.
//
//   bench_file_commands [--rounds N] [--sizes 1000,10000,100000]
//                       [--info-sizes 100000,1000000] [--only remove,copy,...]
//                       [--dir DIR] [--other DIR] [BUILD_DIR]
//     works: remove copy copy-aliased copy-other tree tree-other big
//            big-other move move-tree info info-flat deep
//     --dir: where the trees are made (default: the temporary directory);
//     --other: a directory on another file system (default /dev/shm)
//     (default build folder: KD_BUILD_DIR, else the parent of this
//      program's folder; default rounds 5, 3 and 3 by size)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "common.h"
#include "harness/pty_session.h"
#include "kd_screen.h"

namespace {

namespace fs = std::filesystem;
using kd::bench::Clock;
using kd::bench::KdFrame;
using kd::bench::LoadAverage;
using kd::bench::Median;
using kd::bench::RunTool;
using kd::bench::SecondsSince;
using kd::test::PtyOptions;
using kd::test::PtySession;
using kd::test::Screen;

constexpr int kRows = 30, kColumns = 100;
constexpr int kLongMs = 30 * 60 * 1000;

// Mark all takes directories; copies overwrite; no clock, no information
// after every key, no question before a command.
const char kKdDef[] = "001 Q\r\n018 A\r\n019 C\r\n020 D\r\n021 M\r\n026 F\r\n"
                      "713 0\r\n802 +\r\n812 -\r\n813 -\r\n819 -\r\n822 +\r\n823 -\r\n";

// ---- trees ----------------------------------------------------------------

void WriteFile(const std::string& path, std::size_t bytes) {
  static const std::vector<char> block = [] {
    std::vector<char> b(1 << 20);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = char(i * 31 + i / 4096);
    return b;
  }();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  for (std::size_t done = 0; done < bytes;) {
    ssize_t n = ::write(fd, block.data(), std::min(block.size(), bytes - done));
    if (n <= 0) std::exit(1);
    done += std::size_t(n);
  }
  ::close(fd);
}

std::string Numbered(const char* prefix, long i, const char* suffix) {
  char name[48];
  std::snprintf(name, sizeof name, "%s%06ld%s", prefix, i, suffix);
  return name;
}

// count files of bytes each in one directory.
void FlatTree(const std::string& dir, long count, std::size_t bytes) {
  fs::create_directories(dir);
  for (long i = 0; i < count; ++i) WriteFile(dir + "/" + Numbered("f", i, ".dat"), bytes);
}

// count files of bytes each in one directory, with long names that share
// their first letters and extension: their DOS aliases clash now and then
// (40,000 such names clash some 500 times).
void AliasedTree(const std::string& dir, long count, std::size_t bytes) {
  fs::create_directories(dir);
  for (long i = 0; i < count; ++i)
    WriteFile(dir + "/longname_with_same_prefix_" + std::to_string(i) + ".dat", bytes);
}

// count directories, ten under each (breadth first), each with one file.
void DirectoryTree(const std::string& top, long count) {
  fs::create_directories(top);
  std::vector<std::string> dirs = {top};
  for (std::size_t at = 0; long(dirs.size()) - 1 < count; ++at)
    for (int k = 0; k < 10 && long(dirs.size()) - 1 < count; ++k) {
      std::string d = dirs[at] + "/" + Numbered("d", long(dirs.size()), "");
      ::mkdir(d.c_str(), 0755);
      WriteFile(d + "/file.dat", 4096);
      dirs.push_back(d);
    }
}

// count small files in directories of 1,000.
void InfoTree(const std::string& top, long count) {
  for (long i = 0; i < count; ++i) {
    std::string dir = top + "/" + Numbered("d", i / 1000, "");
    if (i % 1000 == 0) fs::create_directories(dir);
    WriteFile(dir + "/" + Numbered("f", i, ".txt"), 1);
  }
}

// depth levels, each with ten files and the next level.
void DeepTree(const std::string& top, int depth) {
  std::string dir = top;
  for (int level = 0; level < depth; ++level) {
    fs::create_directories(dir);
    for (int k = 0; k < 10; ++k) WriteFile(dir + "/" + Numbered("f", k, ".dat"), 64);
    dir += "/" + Numbered("level", level, "");
  }
}

struct Count {
  long files = 0, dirs = 0;
  friend bool operator==(const Count&, const Count&) = default;
};

Count CountTree(const std::string& top) {
  Count c;
  std::error_code ec;
  if (!fs::exists(top, ec)) return {-1, -1};
  if (!fs::is_directory(top, ec)) return {1, 0};
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    (it->is_directory(ec) ? c.dirs : c.files)++;
  return c;
}

void RemoveTree(const std::string& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// A tree changed within the last second is one the machine reads again at
// every look (its time stamp may not show a further change yet); trees
// that users work on are older than that.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

// ---- the contenders -------------------------------------------------------

struct Setup {
  std::string build, kdDef, home;
  std::string c, d;  // the host directories of drives C: and D:
};

// kd through r with windows left and right (DOS paths), the keys typed once
// the first frame is there; seconds from the keys to done. The screen's
// message area is kept in lastScreen.
std::string lastScreen;

double RunKd(const Setup& s, const std::string& left, const std::string& right, const std::string& keys,
             const std::function<bool(const Screen&)>& done) {
  PtyOptions o;
  o.argv = {s.build + "/r", s.build + "/kd", left, right};
  o.cwd = s.c;
  o.rows = kRows;
  o.columns = kColumns;
  o.env = {{"HOME", s.home}, {"ZORVA_DRIVES", "C=" + s.c + ",D=" + s.d}, {"KDDEF", s.kdDef}};
  o.unsetEnv = {"ZORVA_RESIDENT", "TMP", "ZORVA_EMS", "ZORVA_WATCH"};
  PtySession p(o);
  if (!p.waitFor(KdFrame, 120000)) {
    std::fprintf(stderr, "kd: no first frame; the screen:\n%s", p.screen().text().c_str());
    return -1;
  }
  auto t0 = Clock::now();
  p.type(keys);
  bool finished = p.waitFor(done, kLongMs);
  double took = SecondsSince(t0);
  lastScreen = p.screen().text();
  if (!finished) std::fprintf(stderr, "kd: not finished; the screen:\n%s", lastScreen.c_str());
  p.sendSignal(SIGTERM);
  if (!p.waitExit(10000)) p.sendSignal(SIGKILL);
  p.waitExit(5000);
  return finished ? took : -1;
}

bool Finished(const Screen& s) { return s.contains("finished...."); }
bool InfoShown(const Screen& s) { return s.contains("FileAttribute :"); }

// ---- the works ------------------------------------------------------------

struct Work {
  std::string name;    // the first column
  std::string key;     // for --only
  std::string tool;    // its name in the table
  bool scaled = true;  // measured at each size; else once
  bool info = false;   // sizes from --info-sizes
  // The tree under src, made for a run (fresh: before every run, else once).
  std::function<void(const std::string& src, long n)> make;
  bool fresh = false;
  bool toOther = false;  // the destination is drive D:
  std::string keys;
  std::function<bool(const Screen&)> done = Finished;
  std::function<std::vector<std::string>(const std::string& src, const std::string& dst)> toolArgs;
  // What kd should have left: the problem, or empty when all is well.
  std::function<std::string(const std::string& src, const std::string& dst, long n)> check;
  std::function<long(long n)> entries = [](long n) { return n; };
};

std::string Describe(const Count& c) {
  return std::to_string(c.files) + " files and " + std::to_string(c.dirs) + " directories";
}

std::string Expect(const std::string& what, const Count& got, const Count& want) {
  if (got == want) return "";
  return what + ": " + Describe(got) + ", not " + Describe(want);
}

std::string ExpectGone(const std::string& path) {
  return fs::exists(path) ? path + " is still there (" + Describe(CountTree(path)) + ")" : "";
}

// The copy of a tree (the source as it is) is whole.
std::function<std::string(const std::string&, const std::string&, long)> CopiedWhole() {
  return [](const std::string& src, const std::string& dst, long) {
    return Expect("the copy", CountTree(dst + "/x"), CountTree(src + "/x"));
  };
}

std::string FileInfoCheck(long files, long dirs) {
  // "Marked Entrys       1 / Total files   1000000 / Directorys   1001"
  std::istringstream in(lastScreen);
  for (std::string line; std::getline(in, line);) {
    std::size_t at = line.find("Total files");
    if (at == std::string::npos) continue;
    long f = std::atol(line.c_str() + at + 11);
    std::size_t d = line.find("Directorys");
    long n = d == std::string::npos ? -1 : std::atol(line.c_str() + d + 10);
    if (f == files && n == dirs) return "";
    return "counted " + std::to_string(f) + " files and " + std::to_string(n) + " directories, not " +
           std::to_string(files) + " and " + std::to_string(dirs);
  }
  return "no count on the screen";
}

std::vector<Work> Works() {
  std::vector<Work> w;
  auto flat = [](const std::string& src, long n) { FlatTree(src + "/x", n, 4096); };
  auto cpArgs = [](const std::string& src, const std::string& dst) {
    return std::vector<std::string>{"cp", "-r", src + "/x", dst};
  };
  w.push_back({"REMOVE FILES, flat 4 KiB", "remove", "rm -rf", true, false, flat, true, false, "ad", Finished,
               [](const std::string& src, const std::string&) {
                 return std::vector<std::string>{"rm", "-rf", src + "/x"};
               },
               [](const std::string& src, const std::string&, long) { return ExpectGone(src + "/x"); }});
  w.push_back({"COPY FILES, flat 4 KiB", "copy", "cp -r", true, false, flat, false, false, "ac", Finished,
               cpArgs, CopiedWhole()});
  w.push_back({"COPY FILES, flat 4 KiB, aliases clash", "copy-aliased", "cp -r", true, false,
               [](const std::string& src, long n) { AliasedTree(src + "/x", n, 4096); }, false, false, "ac",
               Finished, cpArgs, CopiedWhole()});
  w.push_back({"COPY FILES, flat 4 KiB, other fs", "copy-other", "cp -r", true, false, flat, false, true,
               "ac", Finished, cpArgs, CopiedWhole()});
  auto tree = [](const std::string& src, long n) { DirectoryTree(src + "/x", n); };
  w.push_back({"COPY FILES, tree of dirs", "tree", "cp -r", true, false, tree, false, false, "ac", Finished,
               cpArgs, CopiedWhole()});
  w.push_back({"COPY FILES, tree of dirs, other fs", "tree-other", "cp -r", true, false, tree, false, true,
               "ac", Finished, cpArgs, CopiedWhole()});
  auto big = [](const std::string& src, long) { WriteFile(src + "/x", std::size_t(1) << 30); };
  auto bigCheck = [](const std::string&, const std::string& dst, long) {
    std::error_code ec;
    auto size = fs::file_size(dst + "/x", ec);
    return !ec && size == (std::uintmax_t(1) << 30) ? std::string() : "the copy is not 1 GiB";
  };
  w.push_back({"COPY FILES, one file of 1 GiB", "big", "cp", false, false, big, false, false, "ac", Finished,
               cpArgs, bigCheck, [](long) { return 1L; }});
  w.push_back({"COPY FILES, 1 GiB, other fs", "big-other", "cp", false, false, big, false, true, "ac",
               Finished, cpArgs, bigCheck, [](long) { return 1L; }});
  auto mvArgs = [](const std::string& src, const std::string& dst) {
    return std::vector<std::string>{"mv", src + "/x", dst};
  };
  w.push_back({"MOVE FILES, flat 4 KiB, other fs", "move", "mv", true, false, flat, true, true, "am",
               Finished, mvArgs, nullptr});
  w.back().check = [](const std::string& src, const std::string& dst, long n) {
    std::string gone = ExpectGone(src + "/x");
    std::string there = Expect("the moved tree", CountTree(dst + "/x"), Count{n, 0});
    return gone.empty() ? there : gone;
  };
  w.push_back({"MOVE FILES, tree of dirs, other fs", "move-tree", "mv", true, false, tree, true, true, "am",
               Finished, mvArgs, nullptr});
  w.back().check = [](const std::string& src, const std::string& dst, long n) {
    std::string gone = ExpectGone(src + "/x");
    std::string there = Expect("the moved tree", CountTree(dst + "/x"), Count{n, n});
    return gone.empty() ? there : gone;
  };
  auto duArgs = [](const std::string& src, const std::string&) {
    return std::vector<std::string>{"du", "-s", src + "/x"};
  };
  w.push_back({"FILE INFO., tree of 1,000 a dir", "info", "du -s", true, true,
               [](const std::string& src, long n) { InfoTree(src + "/x", n); }, false, false, "af", InfoShown,
               duArgs,
               [](const std::string&, const std::string&, long n) {
                 return FileInfoCheck(n, 1 + (n + 999) / 1000);
               }});
  w.push_back({"FILE INFO., flat", "info-flat", "du -s", true, true,
               [](const std::string& src, long n) { FlatTree(src + "/x", n, 1); }, false, false, "af",
               InfoShown, duArgs,
               [](const std::string&, const std::string&, long n) { return FileInfoCheck(n, 1); }});
  w.push_back({"COPY FILES, 100 levels of 10 files", "deep", "cp -r", false, false,
               [](const std::string& src, long) { DeepTree(src + "/x", 100); }, false, false, "ac", Finished,
               cpArgs, CopiedWhole(), [](long) { return 1100L; }});
  return w;
}

// ---- one row --------------------------------------------------------------

struct Row {
  double kd = -1, tool = -1, load = -1;
  std::string fault;
};

// src and dst: C:\S and C:\T (or D:\T) on the host.
Row Measure(const Setup& s, const Work& w, long n, int rounds) {
  std::string src = s.c + "/S", dst = (w.toOther ? s.d : s.c) + "/T";
  std::string left = "C:\\S\\", right = w.toOther ? "D:\\T\\" : "C:\\T\\";
  RemoveTree(src);
  RemoveTree(dst);
  fs::create_directories(src);
  fs::create_directories(dst);
  if (!w.fresh) {
    w.make(src, n);
    Settle();
  }
  std::vector<double> kd, tool;
  Row row;
  row.load = LoadAverage();
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      bool kdTurn = (turn + round) % 2 == 0;
      if (w.fresh) {
        RemoveTree(src + "/x");
        w.make(src, n);
      }
      RemoveTree(dst);
      fs::create_directories(dst);
      if (w.fresh) Settle();
      if (kdTurn) {
        double t = RunKd(s, left, right, w.keys, w.done);
        if (t >= 0) kd.push_back(t);
        std::string fault = t < 0 ? "kd did not finish" : w.check ? w.check(src, dst, n) : "";
        if (!fault.empty() && row.fault.empty()) row.fault = fault;
      } else {
        double t = RunTool(w.toolArgs(src, dst));
        if (t >= 0) tool.push_back(t);
      }
    }
  }
  RemoveTree(src);
  RemoveTree(dst);
  row.kd = Median(kd);
  row.tool = Median(tool);
  return row;
}

std::string Grouped(long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string MakeTemp(const std::string& base, const char* name) {
  std::string tmpl = (fs::path(base) / name).string() + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) {
    std::perror(tmpl.c_str());
    std::exit(1);
  }
  return tmpl;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 0;
  std::vector<long> sizes = {1000, 10000, 100000}, infoSizes = {1000, 10000, 100000};
  std::vector<std::string> only;
  std::string build, base = fs::temp_directory_path().string(), other = "/dev/shm";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool value = i + 1 < argc;
    if (a == "--rounds" && value)
      rounds = std::atoi(argv[++i]);
    else if (a == "--sizes" && value)
      sizes = kd::bench::NumberList(argv[++i]);
    else if (a == "--info-sizes" && value)
      infoSizes = kd::bench::NumberList(argv[++i]);
    else if (a == "--only" && value)
      only = kd::bench::SplitList(argv[++i]);
    else if (a == "--dir" && value)
      base = argv[++i];
    else if (a == "--other" && value)
      other = argv[++i];
    else
      build = a;
  }
  build = kd::bench::BuildDir(build);
  Setup s;
  s.build = build;
  std::string root = MakeTemp(base, "kd-commands");
  std::string otherRoot = MakeTemp(other, "kd-commands");
  s.c = root + "/c";
  s.d = otherRoot + "/d";
  s.home = root + "/home";
  s.kdDef = root + "/KD.DEF";
  fs::create_directories(s.c);
  fs::create_directories(s.d);
  fs::create_directories(s.home);
  std::ofstream(s.kdDef, std::ios::binary) << kKdDef;

  std::printf("key to \"finished....\" through r in a %dx%d pty beside the tool; medians in seconds;\n"
              "speed = tool / kd (above 1: kd faster); us/entry = time per entry; load = 1-minute average\n",
              kColumns, kRows);
  std::printf("%-36s %10s %9s %-7s %9s %6s %9s %9s %5s %6s\n", "work", "entries", "kd", "tool", "tool",
              "speed", "kd us/e", "tool us/e", "runs", "load");
  for (const Work& w : Works()) {
    if (!only.empty() && std::find(only.begin(), only.end(), w.key) == only.end()) continue;
    std::vector<long> ns = w.scaled ? (w.info ? infoSizes : sizes) : std::vector<long>{1};
    double firstPerEntry = -1, lastPerEntry = -1;
    for (long n : ns) {
      int r = rounds > 0 ? rounds : n <= 1000 ? 5 : n <= 100000 ? 3 : 1;
      if (!w.scaled) r = rounds > 0 ? rounds : 3;
      Row row = Measure(s, w, n, r);
      long entries = w.entries(n);
      double kdPer = row.kd > 0 ? row.kd / double(entries) * 1e6 : -1;
      double toolPer = row.tool > 0 ? row.tool / double(entries) * 1e6 : -1;
      if (firstPerEntry < 0) firstPerEntry = kdPer;
      lastPerEntry = kdPer;
      std::printf("%-36s %10s %9.3f %-7s %9.3f %6.2f %9.2f %9.2f %5d %6.2f%s%s\n", w.name.c_str(),
                  Grouped(entries).c_str(), row.kd, w.tool.c_str(), row.tool,
                  row.kd > 0 && row.tool > 0 ? row.tool / row.kd : -1.0, kdPer, toolPer, r, row.load,
                  row.fault.empty() ? "" : "   WRONG: ", row.fault.c_str());
      std::fflush(stdout);
    }
    if (ns.size() > 1 && firstPerEntry > 0 && lastPerEntry > 0)
      std::printf("%-36s %10s kd's time per entry, largest over smallest: %.2f\n", "", "",
                  lastPerEntry / firstPerEntry);
  }
  RemoveTree(root);
  RemoveTree(otherRoot);
  return 0;
}
