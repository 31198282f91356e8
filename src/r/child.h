// The children r starts and waits for: the filer, and the shell that runs
// a handed-over line.
#pragma once
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "r/signals.h"
#include "r/terminal_guard.h"

namespace kd {

std::vector<char*> argvOf(const std::vector<std::string>& words);
// Exit code of a child as a shell reports it: signals give 128 + n.
int statusCode(int status);
// Waits for the child, returns its code. r itself ignores the terminal's
// interrupt keys meanwhile, as system() does. A child that ends by a signal
// may have left the terminal in its modes: always so for the filer, which
// r then restores.
int awaitChild(pid_t pid, TerminalGuard& terminal, bool filer);
// The same for a command that leads a process group of its own: signals r
// gets go to the whole group, a guardian ends the group should r die of a
// signal it cannot catch, and the terminal comes back to r, in the modes r
// found, when the command ends. status: as waitpid gives it.
int awaitCommand(pid_t pid, TerminalGuard& terminal, int& status);

// Runs argv as a command in a process group of its own, in the terminal's
// foreground when r is, prepared by setUp; its code.
template <class SetUp>
int runCommand(const std::vector<std::string>& words, TerminalGuard& terminal, SetUp setUp, int& status) {
  std::vector<char*> argv = argvOf(words);
  bool foreground = terminal.inForeground();
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    setpgid(0, 0);
    if (foreground) tcsetpgrp(terminal.fd(), getpid());  // SIGTTOU is still ignored here
    resetChildSignals();
    setUp();
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "r: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  setpgid(pid, pid);
  if (foreground) terminal.giveTo(pid);
  return awaitCommand(pid, terminal, status);
}

// Runs argv in a child prepared by setUp, waits for it, returns its code.
template <class SetUp>
int runChild(const std::vector<std::string>& words, TerminalGuard& terminal, bool filer, SetUp setUp) {
  std::vector<char*> argv = argvOf(words);
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    resetChildSignals();
    setUp();
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "r: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  return awaitChild(pid, terminal, filer);
}

// The environment with each NAME=value entry in place of the one of that
// name, if any.
std::vector<char*> environmentWith(std::vector<std::string>& entries);

}  // namespace kd
