// r, the resident companion: keeps the filer's state block in a private
// file between runs, runs the command line the filer hands over through the
// user's shell, and starts the filer again in the directory the command left.
//
//   r [--cd-file FILE] [PROGRAM [ARGS...]]
//
// PROGRAM defaults to the kd beside r. With --cd-file, the directory the
// filer ended in is written to FILE, for the shell functions in shell/.
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "machine/resident/resident.h"

namespace kd {
namespace {

struct Options {
  bool help = false;
  std::string cdFile;
  std::vector<std::string> program;  // PROGRAM and its arguments
};

// The private directory of this run: the state file, the shell's report of
// its directory and, when TMP was unset, the filer's TMP.
struct Workspace {
  std::string dir;
  std::string stateFile() const { return dir + "/state"; }
  std::string cwdReport() const { return dir + "/cwd"; }
  std::string tmp() const { return dir + "/tmp"; }
};

// The child r waits for; SIGTERM and SIGHUP sent to r go on to it. A signal
// handler can reach nothing else, hence the one static.
volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gTerminated = 0;  // the signal that asked r to end

void forwardSignal(int sig) {
  gTerminated = sig;
  if (gChild > 0) kill(gChild, sig);
}

constexpr const char* kUsage = "usage: r [--help] [--cd-file FILE] [PROGRAM [ARGS...]]\n";

void usage() { std::fputs(kUsage, stderr); }

void help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "r, the resident companion of the filer: keeps the filer's state between\n"
      "its runs, runs the command lines the filer hands over through your shell\n"
      "on the normal screen, and starts the filer again in the directory the\n"
      "command left, with the same windows. It ends with the filer's exit code.\n"
      "\n"
      "PROGRAM [ARGS...]  the filer and its arguments; default: the kd beside r\n"
      "--cd-file FILE     write the directory the filer quit in to FILE (for\n"
      "                   the shell functions, which change to it)\n"
      "--help             this text\n",
      stdout);
}

std::optional<Options> parseArguments(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    std::string arg = argv[i];
    if (arg == "--") { ++i; break; }
    if (arg == "--help") o.help = true;
    else if (arg == "--cd-file" && i + 1 < argc) o.cdFile = argv[++i];
    else if (arg.rfind("--cd-file=", 0) == 0) o.cdFile = arg.substr(10);
    else return std::nullopt;
  }
  for (; i < argc; ++i) o.program.push_back(argv[i]);
  return o;
}

// r keeps to plain POSIX calls here: std::filesystem would bring most of
// the C++ library's locale machinery into r, which costs start-up time and
// memory on every run of the filer.
std::string besideMe(const std::string& name) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  std::string dir(self, static_cast<std::size_t>(n));
  return dir.substr(0, dir.rfind('/') + 1) + name;
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The workspace and everything the filer or a command left in it; links
// are removed, never followed.
void removeTree(const std::string& dir) {
  nftw(dir.c_str(), [](const char* path, const struct stat*, int, FTW*) {
    (void)!remove(path);
    return 0;
  }, 16, FTW_DEPTH | FTW_PHYS);
}

std::optional<Workspace> makeWorkspace() {
  const char* base = getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zorva-XXXXXX";
  if (!mkdtemp(tmpl.data())) return std::nullopt;  // mode 0700
  return Workspace{tmpl};
}

// The filer gets a private TMP of its own when the user set none.
bool provideTmp(const Workspace& ws) {
  const char* tmp = getenv("TMP");
  if (tmp && *tmp) return true;
  if (mkdir(ws.tmp().c_str(), 0700) != 0) return false;
  return setenv("TMP", ws.tmp().c_str(), 1) == 0;
}

void resetChildSignals() {
  for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
}

std::vector<char*> argvOf(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Exit code of a child as a shell reports it: signals give 128 + n.
int statusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

// Runs argv in a child prepared by setUp, waits for it, returns its code.
// r itself ignores the terminal's interrupt keys meanwhile, as system() does.
template <class SetUp>
int runChild(const std::vector<std::string>& words, SetUp setUp) {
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
  gChild = pid;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  gChild = 0;
  return statusCode(status);
}

bool isExecutable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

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

std::string commandInterpreter() {
  for (const char* var : {"COMSPEC", "SHELL"}) {
    const char* value = getenv(var);
    if (value && namesHostProgram(value)) return value;
  }
  return "/bin/sh";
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

// Runs the handed-over line on the normal screen (the filer has left it
// there) and moves r to the directory the line left behind. The block stays
// the filer's: the shell does not see ZORVA_RESIDENT.
void runPendingCommand(const Workspace& ws, const std::string& line) {
  std::string shell = commandInterpreter();
  std::string report = ws.cwdReport();
  unique_fd fd(open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  runChild({shell, "-c", withDirectoryReport(shell, line)}, [&] {
    unsetenv(kResidentVariable);
    if (fd && fd.get() != 3) dup2(fd.get(), 3);
    else if (fd.get() == 3) fcntl(3, F_SETFD, 0);
  });
  fd.reset();
  std::string dir = readReport(report);
  if (!dir.empty() && isDirectory(dir)) (void)!chdir(dir.c_str());
}

int runFiler(const Workspace& ws, const std::vector<std::string>& program) {
  return runChild(program, [&] { setenv(kResidentVariable, ws.stateFile().c_str(), 1); });
}

void writeCdFile(const std::string& path, const std::string& dir) {
  if (path.empty() || dir.empty()) return;
  unique_fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return;
  std::string line = dir + "\n";
  (void)!write(fd.get(), line.data(), line.size());
}

// The loop: the filer hands over (exit 0 with RunFlag 1), r runs the line
// and starts the filer again without arguments; anything else ends r with
// the filer's code.
int companion(const Options& options, const Workspace& ws, Resident& resident) {
  std::vector<std::string> program = options.program;
  if (program.empty()) program.push_back(besideMe("kd"));
  for (;;) {
    int code = runFiler(ws, program);
    bool handOver = code == 0 && resident.handOver().runFlag == 1 && !gTerminated;
    if (!handOver) {
      writeCdFile(options.cdFile, resident.exitDirectory());
      return code;
    }
    runPendingCommand(ws, resident.handOver().pendingCommand.str());
    if (gTerminated) return 128 + gTerminated;  // hung up while the command ran
    program.resize(1);
  }
}

void installSignals() {
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = forwardSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

int run(int argc, char** argv) {
  std::optional<Options> options = parseArguments(argc, argv);
  if (!options) {
    usage();
    return 2;
  }
  if (options->help) {
    help();
    return 0;
  }
  std::optional<Workspace> ws = makeWorkspace();
  if (!ws) {
    std::perror("r: cannot make a private directory");
    return 1;
  }
  Resident resident;
  int code = 1;
  if (!provideTmp(*ws) || !createStateFile(ws->stateFile()) ||
      !resident.attachFile(ws->stateFile())) {
    std::perror("r: cannot create the state file");
  } else {
    installSignals();
    code = companion(*options, *ws, resident);
  }
  resident.detach();
  removeTree(ws->dir);
  return code;
}

}  // namespace
}  // namespace kd

int main(int argc, char** argv) { return kd::run(argc, argv); }
