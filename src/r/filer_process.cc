#include "r/filer_process.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>

#include "machine/dos/dos.h"
#include "r/child.h"
#include "r/signals.h"

namespace kd {
namespace {

// The filer starts without a copy of r's pages (posix_spawn), its state
// descriptor and the directory watch kept open: its pid, 0 when it cannot
// be started (said so), -1 for a program the kernel cannot run itself
// (ENOEXEC), which takes the fork path, where execvp hands it to the shell.
pid_t spawnFiler(const std::vector<std::string>& words, const StateHandle& state, const std::string& status) {
  std::vector<char*> argv = argvOf(words);
  std::vector<std::string> entries = {std::string(kResidentVariable) + "=" + state.variable};
  if (!status.empty()) entries.push_back(std::string(kStatusVariable) + "=" + status);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The same descriptor on both sides: its close-on-exec flag goes.
  if (state.memory) posix_spawn_file_actions_adddup2(&actions, state.memory.get(), state.memory.get());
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

}  // namespace

int runFiler(const StateHandle& state, const std::vector<std::string>& program, const std::string& status,
             TerminalGuard& terminal) {
  unsetenv(kStatusVariable);  // an outer r's is not ours
  pid_t pid = spawnFiler(program, state, status);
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
