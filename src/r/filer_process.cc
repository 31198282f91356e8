#include "r/filer_process.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <getopt.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>

#include "machine/dos/dos.h"
#include "machine/resident/host_paths.h"
#include "r/child.h"
#include "r/same_program.h"
#include "r/signals.h"

namespace kd {
namespace {

// The filer starts without a copy of r's pages (posix_spawn), its state
// descriptor and the directory watch kept open: its pid, 0 when it cannot
// be started (said so), -1 for a program the kernel cannot run itself
// (ENOEXEC), which takes the fork path, where execvp hands it to the shell.
pid_t spawnFiler(const std::vector<std::string>& words, const StateHandle& state, const std::string& status,
                 int ready) {
  std::vector<char*> argv = argvOf(words);
  std::vector<std::string> entries = {std::string(kResidentVariable) + "=" + state.variable};
  if (!status.empty()) entries.push_back(std::string(kStatusVariable) + "=" + status);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The same descriptor on both sides: its close-on-exec flag goes.
  if (state.memory) posix_spawn_file_actions_adddup2(&actions, state.memory.get(), state.memory.get());
  if (ready >= 0) {
    posix_spawn_file_actions_adddup2(&actions, ready, ready);
    entries.push_back(std::string(kReadyVariable) + "=" + std::to_string(ready));
  }
  if (state.watch) {
    posix_spawn_file_actions_adddup2(&actions, state.watch.get(), state.watch.get());
    entries.push_back(std::string(kWatchVariable) + "=" + std::to_string(state.watch.get()));
  }
  std::vector<char*> env = environmentWith(entries);
  posix_spawnattr_t attrs;
  posix_spawnattr_init(&attrs);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : kChildSignals) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attrs, &defaults);
  posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int e = posix_spawnp(&pid, argv[0], &actions, &attrs, argv.data(), env.data());
  posix_spawnattr_destroy(&attrs);
  posix_spawn_file_actions_destroy(&actions);
  if (e == 0) return pid;
  if (e != ENOEXEC) {
    std::fprintf(stderr, "r: cannot start %s: %s\n", argv[0], std::strerror(e));
    return 0;
  }
  return -1;
}

// The program beside r that is r itself, under another name: the filer it
// holds is the one that program would run, from the same folder.
bool isThisProgram(const std::string& path) {
  std::string self = ownPath();
  std::size_t cut = self.rfind('/');
  return cut != std::string::npos && path.size() > cut + 1 &&
         path.compare(0, cut + 1, self, 0, cut + 1) == 0 && path.find('/', cut + 1) == std::string::npos &&
         sameBuildAsMe(path);
}

// What a new program would not have: the descriptors that close on exec
// (those handed down are kept, open on exec from now on).
void closeWhatExecCloses(const StateHandle& state, int ready) {
  if (state.memory) fcntl(state.memory.get(), F_SETFD, 0);
  if (state.watch) fcntl(state.watch.get(), F_SETFD, 0);
  if (ready >= 0) fcntl(ready, F_SETFD, 0);
  DIR* d = opendir("/proc/self/fd");
  if (!d) return;
  std::vector<int> closing;
  while (dirent* e = readdir(d)) {
    int fd = std::atoi(e->d_name);
    int flags = fd > 2 && fd != dirfd(d) ? fcntl(fd, F_GETFD) : -1;
    if (flags >= 0 && (flags & FD_CLOEXEC)) closing.push_back(fd);
  }
  closedir(d);
  for (int fd : closing) close(fd);
}

// The filer built in, in a child of r set up as a new program would be:
// signals at their defaults, the state block's variables in its
// environment, only the descriptors handed down open. Its pid, 0 when no
// child could be made (said so).
pid_t forkFiler(const std::vector<std::string>& words, const StateHandle& state, const std::string& status,
                int ready, BuiltInFiler filer) {
  // Blocked over the fork: a signal that comes at once waits for the
  // child's defaults, and never reaches r's handlers in its copy.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  pid_t pid = fork();
  if (pid != 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) std::fprintf(stderr, "r: cannot start %s: %s\n", words[0].c_str(), std::strerror(errno));
    return pid < 0 ? 0 : pid;
  }
  resetChildSignals();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  closeWhatExecCloses(state, ready);
  setenv(kResidentVariable, state.variable.c_str(), 1);
  if (!status.empty()) setenv(kStatusVariable, status.c_str(), 1);
  if (ready >= 0) setenv(kReadyVariable, std::to_string(ready).c_str(), 1);
  if (state.watch) setenv(kWatchVariable, std::to_string(state.watch.get()).c_str(), 1);
  prctl(PR_SET_NAME, fileName(words[0]).c_str(), 0, 0, 0);
  optind = 0;  // r's own options were read with getopt: the filer's start afresh
  std::vector<char*> argv = argvOf(words);
  std::exit(filer(int(words.size()), argv.data()));
}

// A pipe that tells the filer when r's work before its first screen is
// done: the filer holds the read end, which ends when r closes its own.
struct ReadyPipe {
  unique_fd filerEnd, rEnd;
  explicit ReadyPipe(bool wanted) {
    int ends[2];
    if (wanted && pipe2(ends, O_CLOEXEC) == 0) filerEnd.reset(ends[0]), rEnd.reset(ends[1]);
  }
  int forFiler() const { return filerEnd ? filerEnd.get() : -1; }
};

// The filer as a program of its own: its pid, 0 when it could not be
// started (said so).
pid_t startProgram(const StateHandle& state, const std::vector<std::string>& program,
                   const std::string& status, int ready, BuiltInFiler filer) {
  if (filer && isThisProgram(program[0])) return forkFiler(program, state, status, ready, filer);
  return spawnFiler(program, state, status, ready);
}

}  // namespace

int runFiler(const StateHandle& state, const std::vector<std::string>& program, const std::string& status,
             TerminalGuard& terminal, BuiltInFiler filer, const std::function<void()>& meanwhile) {
  unsetenv(kStatusVariable);  // an outer r's is not ours
  unsetenv(kReadyVariable);   // nor its pipe: the filer waits on ours alone
  ReadyPipe ready{static_cast<bool>(meanwhile)};
  pid_t pid = startProgram(state, program, status, ready.forFiler(), filer);
  ready.filerEnd.reset();
  if (meanwhile) meanwhile();
  ready.rEnd.reset();  // the filer may show its screen now
  if (pid == 0) return 127;
  if (pid > 0) return awaitChild(pid, terminal, true);
  return runChild(program, terminal, true, [&] {
    if (state.memory) fcntl(state.memory.get(), F_SETFD, 0);
    setenv(kResidentVariable, state.variable.c_str(), 1);
    if (!status.empty()) setenv(kStatusVariable, status.c_str(), 1);
    if (state.watch && fcntl(state.watch.get(), F_SETFD, 0) == 0)
      setenv(kWatchVariable, std::to_string(state.watch.get()).c_str(), 1);
  });
}

}  // namespace kd
