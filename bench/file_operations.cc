// Wall time of the file commands of the whole filer on the headless
// machine, beside the host's own tools in the same run on the same trees:
// COPY FILES of one 1 GiB file and of 10,000 files of 4 KiB against
// cp -r (and against cp -r keeping the times, as COPY FILES does), MOVE
// FILES of a small and a large file within one file system (a rename, so
// the size must not matter), and FILE INFO. of a tree of 100,000 files
// against du -s. Each figure is the median of three runs (of six for the
// copies, the tools and the filer taking turns at going first), the
// filer's start-up alone taken off. Prints figures; never fails on a slow
// machine. The trees settle for a second before they are measured.
// KD_BENCH_DIR chooses the file system (default: the temporary
// directory); KD_BENCH_SMALL=1 runs smaller trees; KD_BENCH_ONLY=big,
// files, move or info runs one of the four.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "app/run_filer.h"
#include "common.h"
#include "machine/headless/headless.h"
#include "machine/headless/keys.h"

namespace {

namespace fs = std::filesystem;
using kd::bench::Clock;
using kd::bench::Median;
using kd::bench::SecondsSince;

const char kKdDef[] = "001 Q\r\n018 A\r\n019 C\r\n021 M\r\n026 F\r\n"
                      "713 0\r\n802 +\r\n812 -\r\n813 -\r\n819 -\r\n822 +\r\n823 -\r\n";

bool Small() { return std::getenv("KD_BENCH_SMALL") != nullptr; }

bool Wanted(const char* part) {
  const char* only = std::getenv("KD_BENCH_ONLY");
  return !only || std::string(only) == part;
}

fs::path MakeRoot() {
  const char* base = std::getenv("KD_BENCH_DIR");
  std::string tmpl = ((base ? fs::path(base) : fs::temp_directory_path()) / "kd-fileops-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::exit(1);
  fs::path root = tmpl;
  fs::create_directories(root / "k");
  std::ofstream(root / "k" / "KD.DEF", std::ios::binary) << kKdDef;
  return root;
}

void WriteFile(const fs::path& p, std::size_t bytes) {
  std::vector<char> block(1 << 20);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = char(i * 31 + i / 4096);
  std::ofstream out(p, std::ios::binary);
  for (std::size_t done = 0; done < bytes; done += block.size())
    out.write(block.data(), std::streamsize(std::min(block.size(), bytes - done)));
}

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The processor time of the last run measured: in user space and in the kernel.
struct CpuTime {
  double user = 0, system = 0;
};
CpuTime lastCpu;

// A host tool, its output thrown away; its processor time in lastCpu.
double RunTool(const std::vector<std::string>& args) {
  rusage used{};
  double seconds = kd::bench::RunTool(args, &used);
  lastCpu = {Seconds(used.ru_utime), Seconds(used.ru_stime)};
  return seconds;
}

// The whole filer with windows C:\SRC and C:\DST (the drive is root/c) and these keys.
double RunFiler(const fs::path& root, const std::vector<kd::Keystroke>& keys) {
  kd::HeadlessOptions o;
  o.drives = {{'C', (root / "c").string()}, {'K', (root / "k").string()}};
  o.hostCwd = (root / "c").string();
  o.environment = {{"KDDEF", (root / "k").string()}};
  auto machine = kd::makeHeadlessMachine(o);
  for (const auto& k : keys) kd::scriptedKeyboard(*machine).push(k);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  auto t0 = Clock::now();
  kd::RunFiler(*machine, {"C:\\SRC", "C:\\DST"});
  double wall = SecondsSince(t0);
  getrusage(RUSAGE_SELF, &after);
  lastCpu = {Seconds(after.ru_utime) - Seconds(before.ru_utime),
             Seconds(after.ru_stime) - Seconds(before.ru_stime)};
  return wall;
}

std::vector<kd::Keystroke> Keys(const char* letters) {
  std::vector<kd::Keystroke> keys;
  for (const char* c = letters; *c; ++c) keys.push_back(*c == 'v' ? kd::key(kd::scan::Down) : kd::letter(*c));
  return keys;
}

void Fresh(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

// A tree changed within the last second is one the machine reads again
// at every look (its time stamp may not show a further change yet); trees
// that users copy are older than that.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

void CompareCopy(const fs::path& root, const char* what) {
  fs::path src = root / "c" / "SRC", dst = root / "c" / "DST";
  std::vector<double> cp, cpTimes, kd, start;
  std::vector<double> cpUser, cpSystem, kdUser, kdSystem;
  // The three take turns at going first, so none pays alone for what the
  // file system still does after another (the journal, the removals).
  // cp keeping the times does what COPY FILES does: plain cp -r does not.
  for (int i = 0; i < 6; ++i) {
    for (int turn = 0; turn < 3; ++turn) {
      Fresh(dst);
      Settle();
      switch ((turn + i) % 3) {
        case 0:
          cp.push_back(RunTool({"cp", "-r", (src / "TREE").string(), dst.string()}));
          cpUser.push_back(lastCpu.user), cpSystem.push_back(lastCpu.system);
          break;
        case 1:
          cpTimes.push_back(
              RunTool({"cp", "-r", "--preserve=timestamps", (src / "TREE").string(), dst.string()}));
          break;
        default: {
          start.push_back(RunFiler(root, {}));
          kd.push_back(RunFiler(root, Keys("ac")) - start.back());
          kdUser.push_back(lastCpu.user), kdSystem.push_back(lastCpu.system);
        }
      }
    }
  }
  fs::remove_all(dst);
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf(
      "%-34s cp -r %8.3f s   COPY FILES %8.3f s   speed %.2f of cp's (min %.3f and %.3f; start-up %.3f s)\n",
      what, Median(cp), Median(kd), Median(cp) / Median(kd), least(cp), least(kd), Median(start));
  std::printf("%-34s cp -r --preserve=timestamps %8.3f s   speed %.2f of its (min %.3f)\n", "",
              Median(cpTimes), Median(cpTimes) / Median(kd), least(cpTimes));
  std::printf(
      "%-34s processor time, median: cp -r user %.3f s kernel %.3f s; COPY FILES user %.3f s kernel %.3f s\n",
      "", Median(cpUser), Median(cpSystem), Median(kdUser), Median(kdSystem));
}

void BenchCopy(const fs::path& root) {
  fs::path tree = root / "c" / "SRC" / "TREE";
  fs::create_directories(tree);
  std::size_t big = Small() ? (std::size_t(64) << 20) : (std::size_t(1) << 30);
  if (Wanted("big")) {
    WriteFile(tree / "BIG.BIN", big);
    CompareCopy(root, Small() ? "copy one 64 MiB file" : "copy one 1 GiB file");
    fs::remove_all(tree);
    fs::create_directories(tree);
  }
  if (!Wanted("files")) {
    fs::remove_all(root / "c" / "SRC");
    return;
  }
  int files = Small() ? 1000 : 10000;
  for (int i = 0; i < files; ++i) {
    if (i % 1000 == 0) fs::create_directories(tree / ("D" + std::to_string(i / 1000)));
    WriteFile(tree / ("D" + std::to_string(i / 1000)) / ("F" + std::to_string(i) + ".DAT"), 4096);
  }
  CompareCopy(root, Small() ? "copy 1,000 files of 4 KiB" : "copy 10,000 files of 4 KiB");
  fs::remove_all(root / "c" / "SRC");
}

// MOVE FILES of the cursor entry into DST and back by the same key in the
// other window: a rename each way.
double TimeMove(const fs::path& root, std::size_t bytes) {
  fs::path src = root / "c" / "SRC", dst = root / "c" / "DST";
  Fresh(src);
  Fresh(dst);
  WriteFile(src / "ONE.BIN", bytes);
  std::vector<double> t;
  for (int i = 0; i < 3; ++i) {
    double start = RunFiler(root, {});
    t.push_back(RunFiler(root, Keys("am")) - start);
    fs::rename(dst / "ONE.BIN", src / "ONE.BIN");
  }
  return Median(t);
}

void BenchMove(const fs::path& root) {
  double small = TimeMove(root, 1024), large = TimeMove(root, Small() ? (64u << 20) : (std::size_t(1) << 30));
  std::printf("%-34s 1 KiB %8.4f s   %s %8.4f s\n", "move one file within a drive", small,
              Small() ? "64 MiB" : "1 GiB", large);
  fs::remove_all(root / "c" / "SRC");
  fs::remove_all(root / "c" / "DST");
}

void BenchFileInfo(const fs::path& root) {
  fs::path tree = root / "c" / "SRC" / "TREE";
  int files = Small() ? 10000 : 100000;
  for (int i = 0; i < files; ++i) {
    fs::path dir = tree / ("D" + std::to_string(i / 1000));
    if (i % 1000 == 0) fs::create_directories(dir);
    std::ofstream(dir / ("F" + std::to_string(i) + ".TXT")) << i;
  }
  fs::create_directories(root / "c" / "DST");
  Settle();
  std::vector<double> du, kd;
  for (int i = 0; i < 3; ++i) {
    du.push_back(RunTool({"du", "-s", tree.string()}));
    double start = RunFiler(root, {});
    kd.push_back(RunFiler(root, Keys("vf")) - start);
  }
  std::printf("%-34s du -s %8.3f s   FILE INFO. %8.3f s   %.2f times du's time\n",
              Small() ? "file info of 10,000 files" : "file info of 100,000 files", Median(du), Median(kd),
              Median(kd) / Median(du));
}

}  // namespace

int main() {
  fs::path root = MakeRoot();
  fs::create_directories(root / "c");
  BenchCopy(root);
  if (Wanted("move")) BenchMove(root);
  if (Wanted("info")) BenchFileInfo(root);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
