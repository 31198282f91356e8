/*
 * Times runs on the steady clock, so setting the system time does not disturb a figure, and
 * supplies what surrounds a run: its lists, build folder and host tools. BuildDir falls back on
 * SelfPath, and RunTool times its child through SecondsSince. No state is kept between calls. A
 * figure of -1 means no result, and Median does not filter it out.
 */
#include "common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kd::bench {

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> figures) {
  if (figures.empty()) return -1;
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  // "a,,b," gives "a", "" and "b": an inner empty item stays, a trailing one does not. NumberList
  // turns the empty one into 0.
  for (std::string item; std::getline(in, item, ',');) out.push_back(item);
  return out;
}

std::vector<long> NumberList(const std::string& list) {
  std::vector<long> out;
  for (const std::string& item : SplitList(list)) out.push_back(std::atol(item.c_str()));
  return out;
}

double LoadAverage() {
  double one = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1) one = -1;
    std::fclose(f);
  }
  return one;
}

std::string SelfPath() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

std::string BuildDir(const std::string& given) {
  namespace fs = std::filesystem;
  std::string dir = given;
  if (dir.empty())
    if (const char* b = std::getenv("KD_BUILD_DIR"); b && *b) dir = b;
  if (dir.empty()) {
    std::string self = SelfPath();
    // /w/out/bench/prog gives /w/out: the first parent drops the program, the second its folder.
    dir = self.empty() ? "." : fs::path(self).parent_path().parent_path().string();
  }
  dir = fs::absolute(dir).lexically_normal().string();
  // lexically_normal keeps a trailing slash; "/" alone must stay.
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

double RunTool(const std::vector<std::string>& args, rusage* used) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The array borrows the strings of args and must end in a null pointer.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is discarded; the tool's errors still show.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto start = Clock::now();
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  rusage spent{};
  // wait4 reports this child's usage, not a sum over earlier tools.
  wait4(pid, &status, 0, &spent);
  double seconds = SecondsSince(start);
  if (used) *used = spent;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

}  // namespace kd::bench
