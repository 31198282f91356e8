// 4B00h through the command interpreter: the user's shell runs the line,
// and the directory it ends in becomes the current drive and directory.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/unique_fd.h"
#include "machine/dos/dos_impl.h"
#include "machine/dos/shell_dialect.h"

namespace kd {

using namespace dos_detail;

namespace {

constexpr int kReportFd = 9;  // the highest descriptor every POSIX shell can name

// The interrupt and quit keys are the child's to take; the filer only
// notes that they came, so a run of several commands stops.
volatile sig_atomic_t gInterrupted = 0;
void noteInterrupt(int) { gInterrupted = 1; }

// Shells that take "trap ... EXIT" and ">&9": they can say where they end.
bool reportsDirectory(const std::string& shell) {
  std::string base = shell.substr(shell.rfind('/') + 1);
  for (const char* s : {"sh", "bash", "dash", "zsh", "ksh", "mksh", "lksh", "ash", "yash", "posh", "busybox"})
    if (base == s) return true;
  return false;
}

// "/c line" is the shell's "-c line"; nothing at all is an interactive shell.
bool commandLine(std::string_view args, std::string_view& line) {
  while (!args.empty() && args.front() == ' ') args.remove_prefix(1);
  if (args.size() >= 2 && args[0] == '/' && (args[1] == 'c' || args[1] == 'C') &&
      (args.size() == 2 || args[2] == ' ')) {
    args.remove_prefix(std::min<std::size_t>(3, args.size()));
  }
  line = args;
  return !args.empty();
}

struct Child {
  std::vector<std::string> argv;
  std::vector<std::string> envp;
  int reportFd = -1;  // write end, becomes kReportFd in the child
  int execFd = -1;    // close-on-exec: the errno of a failed exec
};

[[noreturn]] void startChild(const Child& c) {
  for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGHUP, SIGTERM, SIGXFSZ})
    signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (c.reportFd >= 0 && c.reportFd != kReportFd) {
    dup2(c.reportFd, kReportFd);
    ::close(c.reportFd);
  } else if (c.reportFd == kReportFd) {
    fcntl(kReportFd, F_SETFD, 0);
  }
  std::vector<char*> argv, envp;
  for (const auto& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : c.envp) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  execve(argv[0], argv.data(), envp.data());
  int err = errno;
  (void)!::write(c.execFd, &err, sizeof err);
  _exit(127);
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 127;
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) gInterrupted = 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What the shell wrote last on the report pipe: its final directory.
std::string reportedDirectory(int fd) {
  std::string all;
  char buffer[4096];
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);  // a stray holder of the pipe never blocks us
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, std::size_t(n));
  while (!all.empty() && all.back() == '\n') all.pop_back();
  std::size_t nl = all.rfind('\n');
  return nl == std::string::npos ? all : all.substr(nl + 1);
}

bool makePipe(unique_fd& readEnd, unique_fd& writeEnd) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return true;
}

}  // namespace

void Dos::setChildHooks(ChildHooks hooks) { impl_->hooks = std::move(hooks); }

bool Dos::lastRunInterrupted() const { return impl_->lastRunInterrupted; }

const std::string& Dos::handedOverStatus() const { return impl_->options.commandStatus; }

DosError Dos::runInterpreter(std::string_view arguments, int& exitCode) {
  Impl& d = *impl_;
  Child c;
  c.argv.push_back(interpreterPath(d.options.environment));
  bool follow = reportsDirectory(c.argv[0]);
  std::string_view lineText;
  if (commandLine(arguments, lineText)) {
    std::string line;
    if (!d.cp.toHost(lineText, line)) line.assign(lineText);
    c.argv.push_back("-c");
    c.argv.push_back(follow ? "trap 'pwd -P >&" + std::to_string(kReportFd) + "' EXIT\n" + line : line);
  } else {
    follow = false;  // an interactive shell keeps its directory to itself
  }
  for (const auto& [k, v] : d.options.environment) c.envp.push_back(k + "=" + v);

  unique_fd reportIn, reportOut, execIn, execOut;
  if ((follow && !makePipe(reportIn, reportOut)) || !makePipe(execIn, execOut))
    return DosError::NotEnoughMemory;
  c.reportFd = reportOut.get();
  c.execFd = execOut.get();
  if (d.hooks.before) d.hooks.before();
  struct sigaction note {
  }, oldInt{}, oldQuit{};
  note.sa_handler = noteInterrupt;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  gInterrupted = 0;
  sigaction(SIGINT, &note, &oldInt);
  sigaction(SIGQUIT, &note, &oldQuit);
  pid_t pid = fork();
  if (pid == 0) startChild(c);
  execOut.reset();
  reportOut.reset();
  int err = 0;
  bool started = pid > 0 && ::read(execIn.get(), &err, sizeof err) != sizeof err;
  exitCode = pid > 0 ? waitFor(pid) : 127;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  d.lastRunInterrupted = gInterrupted != 0;
  std::string where = reportIn ? reportedDirectory(reportIn.get()) : std::string();
  if (d.hooks.after) d.hooks.after();
  if (!started) return DosError::FileNotFound;
  DosText dos;
  if (!where.empty() && ok(d.hostToDos(where, dos))) {
    ParsedPath p = d.parse(dos);
    Location loc;
    if (ok(d.walk(p, p.parts.size(), loc))) d.enter(std::move(loc), true);
  }
  return DosError::Ok;
}

}  // namespace kd
