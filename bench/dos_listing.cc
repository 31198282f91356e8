// Listing a directory through find first / find next (with aliases, up to
// the 1024 entries the filer takes) against a plain readdir of the whole
// directory and a stat of the same 1024 entries, in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "machine/dos/dos.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kTaken = 1024;

double millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Half the names need aliases (long, lower case with blanks), half are 8.3.
// Made in one go, the files share their modification second, as unpacked
// ones do; spread, each has its own, as in a directory worked in by hand.
void makeTree(const std::string& dir, int entries, bool spread) {
  mkdir(dir.c_str(), 0755);
  for (int i = 0; i < entries; ++i) {
    std::string name =
        i % 2 ? "Document number " + std::to_string(i) + ".text" : "F" + std::to_string(i) + ".TXT";
    int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd < 0) continue;
    timespec times[2] = {{0, UTIME_OMIT}, {1700000000 - i * 3607, 0}};
    if (spread) futimens(fd, times);
    close(fd);
  }
}

std::size_t plainLoop(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  std::size_t n = 0;
  struct stat st {};
  for (std::size_t i = 0; i < names.size() && i < kTaken; ++i)
    n += stat((dir + "/" + names[i]).c_str(), &st) == 0;
  return n;
}

std::size_t dosLoop(kd::Dos& dos) {
  kd::FindState s;
  kd::FindRecord r;
  std::size_t n = 0;
  for (kd::DosError e = dos.findFirst("C:\\*.*", 0x37, s, r); kd::ok(e) && n < kTaken; e = dos.findNext(s, r))
    ++n;
  return n;
}

template <class F>
double timed(F f) {
  auto t0 = Clock::now();
  f();
  return millis(Clock::now() - t0);
}

// Other programs on the machine slow some rounds down: the two loops take
// turns, and each figure is the fastest of its rounds.
struct Figures {
  double plain = 1e18, first = 1e18, again = 1e18;
};

void measure(const std::string& base, int entries, bool spread) {
  std::string dir = base + "/d" + std::to_string(entries) + (spread ? "s" : "");
  makeTree(dir, entries, spread);
  // A directory changed within the last second is read afresh every time
  // (its time stamp cannot yet be trusted): let it settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  kd::Memory memory;
  kd::DosOptions o;
  o.drives['C'] = dir;
  o.hostCwd = dir;
  int runs = entries > 10000 ? 7 : 60;
  kd::Dos warm(memory, o);
  dosLoop(warm);
  Figures f;
  for (int i = 0; i < runs; ++i) {
    f.plain = std::min(f.plain, timed([&] { plainLoop(dir); }));
    f.first = std::min(f.first, timed([&] {
                         kd::Dos dos(memory, o);  // a fresh machine: nothing cached
                         dosLoop(dos);
                       }));
    f.again = std::min(f.again, timed([&] { dosLoop(warm); }));
  }
  std::printf("%7d entries%s: plain readdir+stat %.2f ms, find first/next %.2f ms (ratio %.2f), "
              "repeated %.2f ms (ratio %.2f)\n",
              entries, spread ? ", times spread" : "", f.plain, f.first, f.first / f.plain, f.again,
              f.again / f.plain);
}

}  // namespace

// The sizes may be given: bench_dos_listing 1000 5000
int main(int argc, char** argv) {
  char name[] = "/tmp/kd-bench-XXXXXX";
  std::string base = mkdtemp(name);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {1000, 100000};
  for (int n : sizes) measure(base, n, false);
  measure(base, sizes.front(), true);
  nftw(
      base.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}
