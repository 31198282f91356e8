#include "r/child.h"

#include <fcntl.h>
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
void followStop(pid_t pid, TerminalGuard& terminal) {
  if (terminal.modesChanged()) terminal.restore();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // discarded when no shell could continue r
  signal(SIGTSTP, ignoreStop);
  kill(pid, SIGCONT);
}

// Waits for the child to end, following its stops; its status.
int waitForChild(pid_t pid, TerminalGuard& terminal) {
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (!WIFSTOPPED(status)) return status;
    if (stillStopped(pid)) followStop(pid, terminal);
  }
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
  int status = waitForChild(pid, terminal);
  gChild = 0;
  if (WIFSIGNALED(status) && (filer || terminal.modesChanged())) terminal.restore();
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
