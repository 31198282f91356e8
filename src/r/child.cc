#include "r/child.h"

#include <cstdint>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>

#include "base/unique_fd.h"

namespace kd {
namespace {

// Whether the child is stopped now: when the whole job was stopped and
// continued, r learns of the child's stop only after both went on again.
bool stillStopped(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  unique_fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return true;
  char buf[512];
  ssize_t n = read(fd.get(), buf, sizeof buf - 1);
  if (n <= 0) return true;
  std::string stat(buf, std::size_t(n));
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  char state = stat[close + 2];
  return state == 'T' || state == 't';
}

// The child stopped (job control): r stops too, so the shell that started
// r has the terminal again, and continues the child when it is continued.
// A child that could not give the terminal back gets it put back here.
// A command's group had the terminal: r takes it first, and gives it back
// when it is continued in the foreground.
void followStop(pid_t pid, TerminalGuard& terminal, bool group) {
  if (group) terminal.takeBack();
  if (terminal.modesChanged()) terminal.restore();
  // A stop of the whole job that reached r meanwhile was continued with the
  // child: r stopping now would stop the job again after fg.
  if (stillStopped(pid)) {
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);  // discarded when no shell could continue r
    signal(SIGTSTP, ignoreStop);
  }
  if (group && terminal.inForeground()) terminal.giveTo(pid);
  kill(group ? -pid : pid, SIGCONT);
}

// Waits for the child to end, following its stops; its status.
int waitForChild(pid_t pid, TerminalGuard& terminal, bool group) {
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (!WIFSTOPPED(status)) return status;
    if (stillStopped(pid)) followStop(pid, terminal, group);
  }
}

void endGroup(pid_t group) {
  kill(-group, SIGHUP);
  kill(-group, SIGCONT);  // a stopped member sees the hang-up too
}

// r died while the command had the terminal: the guardian (in r's process
// group, all signals blocked) gives it back to that group, whose shell
// reads from it next, in the modes r found.
void handBackTerminal(pid_t group, TerminalGuard& terminal) {
  if (terminal.fd() < 0 || tcgetpgrp(terminal.fd()) != group) return;
  tcsetpgrp(terminal.fd(), getpgrp());
  if (terminal.modesChanged()) terminal.restore();
}

// r's death, seen by the guardian: the command's group ends, and the
// terminal goes back to the shell's group in the modes r found.
[[noreturn]] void afterDeathOf(pid_t group, TerminalGuard& terminal) {
  endGroup(group);
  handBackTerminal(group, terminal);
  _exit(0);
}

// The guardian traces r while the command runs. The shell that waits for r
// learns of r's death only once its tracer has let go, so the shell's next
// read of the terminal never comes before the terminal is back (else it
// would fail, read in the background). Every stop of r is the guardian's to
// pass on: a signal goes on to r, and a stop of the job stays a stop until
// r is continued. False when r cannot be traced (another tracer, a system
// that forbids it): the guardian then waits for the parent-death signal.
void traceUntilDeath(pid_t parent, pid_t group, TerminalGuard& terminal) {
  if (ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) != 0) return;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, id_t(parent), &info, WEXITED | WSTOPPED | __WALL | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      afterDeathOf(group, terminal);
    }
    if (info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED)
      afterDeathOf(group, terminal);  // its zombie stays ours until then
    int status = 0;
    if (waitpid(parent, &status, __WALL) != parent || !WIFSTOPPED(status)) afterDeathOf(group, terminal);
    int sig = WSTOPSIG(status);
    if (status >> 16 == PTRACE_EVENT_STOP) {
      bool jobStop = sig == SIGSTOP || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
      ptrace(jobStop ? PTRACE_LISTEN : PTRACE_CONT, parent, nullptr, nullptr);
    } else {
      ptrace(PTRACE_CONT, parent, nullptr, reinterpret_cast<void*>(std::intptr_t(sig)));
    }
  }
}

// A process that ends the command's group when r dies, however it dies
// (SIGKILL included). Where it cannot trace r, the kernel tells it of r's
// death through the parent-death signal instead. r stops it with SIGKILL
// once the command has ended, which also lets go of r.
pid_t startGuardian(pid_t group, TerminalGuard& terminal) {
  pid_t parent = getpid();
  // Blocked before the fork: a SIGTERM that comes at once stays pending for
  // the guardian's wait, and never reaches r's handlers in its copy.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &before);
  int ready[2] = {-1, -1};
  bool synced = pipe2(ready, O_CLOEXEC) == 0;
  pid_t guardian = fork();
  if (guardian != 0) {
    // Where tracing is kept to one's descendants, r names its guardian.
    if (guardian > 0) prctl(PR_SET_PTRACER, guardian, 0, 0, 0);
    if (synced) {
      close(ready[0]);
      close(ready[1]);  // the guardian's read ends: it may trace r now
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return guardian < 0 ? 0 : guardian;
  }
  prctl(PR_SET_PDEATHSIG, SIGUSR1);
  if (getppid() != parent) afterDeathOf(group, terminal);
  if (synced) {
    close(ready[1]);
    char c;
    while (read(ready[0], &c, 1) < 0 && errno == EINTR) {}
    close(ready[0]);
  }
  traceUntilDeath(parent, group, terminal);
  sigset_t awaited;
  sigemptyset(&awaited);
  sigaddset(&awaited, SIGUSR1);
  sigaddset(&awaited, SIGTERM);
  for (;;) {
    int sig = 0;
    if (sigwait(&awaited, &sig) != 0) continue;
    if (sig == SIGTERM) _exit(0);
    if (getppid() != parent) afterDeathOf(group, terminal);
  }
}

void stopGuardian(pid_t guardian) {
  if (guardian <= 0) return;
  kill(guardian, SIGKILL);
  while (waitpid(guardian, nullptr, 0) < 0 && errno == EINTR) {}
}

}  // namespace

std::vector<char*> argvOf(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int statusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

int awaitChild(pid_t pid, TerminalGuard& terminal, bool filer) {
  gChild = pid;
  // A signal that came after the child started but before it was known
  // here goes on to it now: else r would wait for a child never told.
  if (int sig = gTerminated) kill(pid, sig);
  int status = waitForChild(pid, terminal, false);
  gChild = 0;
  if (WIFSIGNALED(status) && (filer || terminal.modesChanged())) terminal.restore();
  return statusCode(status);
}

int awaitCommand(pid_t pid, TerminalGuard& terminal, int& status) {
  pid_t guardian = startGuardian(pid, terminal);
  gChildIsGroup = 1;
  gChild = pid;
  if (int sig = gTerminated) kill(-pid, sig);
  status = waitForChild(pid, terminal, true);
  gChild = 0;
  gChildIsGroup = 0;
  terminal.takeBack();
  stopGuardian(guardian);
  if (gTerminated) endGroup(pid);  // r ends: so does what is left of the command
  if (WIFSIGNALED(status) && terminal.modesChanged())
    terminal.restore();
  else if (terminal.modesChanged())
    terminal.restoreModes();
  return statusCode(status);
}

std::vector<char*> environmentWith(std::vector<std::string>& entries) {
  std::vector<char*> env;
  auto replaced = [&](const char* e) {
    for (const std::string& entry : entries)
      if (std::strncmp(e, entry.c_str(), entry.find('=') + 1) == 0) return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced(*e)) env.push_back(*e);
  for (std::string& entry : entries) env.push_back(entry.data());
  env.push_back(nullptr);
  return env;
}

}  // namespace kd
