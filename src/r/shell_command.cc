#include "r/shell_command.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/unique_fd.h"
#include "machine/resident/handover.h"
#include "machine/resident/host_paths.h"
#include "r/child.h"

namespace kd {
namespace {

// COMSPEC counts when it names a host program (a path to one, or a name
// found on PATH); a DOS value such as C:\COMMAND.COM does not.
bool namesHostProgram(const std::string& name) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) return isExecutable(name);
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (isExecutable((dir.empty() ? "." : dir) + "/" + name)) return true;
    start = end + 1;
  }
  return false;
}

// The line as the shell runs it, followed by a report of the directory the
// shell ended in on descriptor 3. Bourne shells report from an exit trap, so
// an "exit" in the line still reports; fish runs the report after the line;
// csh has no descriptor redirection and writes through /dev/fd.
std::string withDirectoryReport(const std::string& shell, const std::string& line) {
  std::string name = fileName(shell);
  if (name == "fish") return line + "\npwd >&3\n";
  if (name == "csh" || name == "tcsh") return line + "\npwd > /dev/fd/3\n";
  return "trap 'pwd >&3' EXIT\n" + line + "\n";
}

std::string readReport(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (std::size_t nl = text.rfind('\n'); nl != std::string::npos) text.erase(0, nl + 1);
  return text;
}

}  // namespace

std::string commandInterpreter() {
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* value = getenv(var);
    if (value && namesHostProgram(value)) return value;
  }
  return "/bin/sh";
}

int runPendingCommand(const Workspace& ws, const std::string& line, TerminalGuard& terminal) {
  std::string shell = commandInterpreter();
  std::string report = ws.cwdReport();
  unique_fd fd(open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  int status = 0;
  runCommand(
      {shell, "-c", withDirectoryReport(shell, line)}, terminal,
      [&] {
        unsetenv(kResidentVariable);
        if (fd && fd.get() != 3)
          dup2(fd.get(), 3);
        else if (fd.get() == 3)
          fcntl(3, F_SETFD, 0);
      },
      status);
  fd.reset();
  std::string dir = readReport(report);
  if (!dir.empty() && isDirectory(dir)) (void)!chdir(dir.c_str());
  return status;
}

std::string statusReport(int status) {
  int sig = 0;
  if (WIFSIGNALED(status))
    sig = WTERMSIG(status);
  else if (WIFEXITED(status) && WEXITSTATUS(status) > 128 && WEXITSTATUS(status) - 128 < NSIG)
    sig = WEXITSTATUS(status) - 128;
  if (sig > 0) {
    const char* name = sigabbrev_np(sig);
    return name ? std::string("SIG") + name : "signal " + std::to_string(sig);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) return std::to_string(WEXITSTATUS(status));
  return {};
}

}  // namespace kd
