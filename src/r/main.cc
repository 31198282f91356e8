// r, the resident companion: keeps the filer's state block in a private
// file between runs, runs the command line the filer hands over through the
// user's shell, and starts the filer again in the directory the command left.
//
//   r [--cd-file FILE] [PROGRAM [ARGS...]]
//
// PROGRAM defaults to the kd beside r. With --cd-file, the directory the
// filer ended in is written to FILE, for the shell functions in shell/.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "base/unique_fd.h"
#include "machine/dos/dos.h"
#include "machine/resident/resident.h"
#include "r/terminal_guard.h"

namespace kd {
namespace {

struct Options {
  bool help = false;
  std::string cdFile;
  std::vector<std::string> program;  // PROGRAM and its arguments
};

// The private directory of this run: the shell's report of its directory,
// when TMP was unset the filer's TMP, and the state file where the host has
// no sealed memory files.
struct Workspace {
  std::string dir;
  std::string stateFile() const { return dir + "/state"; }
  std::string cwdReport() const { return dir + "/cwd"; }
  std::string tmp() const { return dir + "/tmp"; }
};

// The state block the filer shares: a memory file handed down as a
// descriptor, or a file in the workspace.
struct StateHandle {
  unique_fd memory;      // the memory file, if any
  std::string variable;  // what ZORVA_RESIDENT says to the filer
  // The kernel's watch of directories, handed to each filer started: the
  // kernel lets go of an instance only after a grace period of some
  // milliseconds, which a filer ending for a command would otherwise wait.
  unique_fd watch;
};

// The child r waits for; SIGTERM and SIGHUP sent to r go on to it. A signal
// handler can reach nothing else, hence the one static.
volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gTerminated = 0;  // the signal that asked r to end

void forwardSignal(int sig) {
  gTerminated = sig;
  if (gChild > 0) kill(gChild, sig);
}

// A stop of the job reaches the child too; r follows it only once the child
// has stopped (see waitForChild), so the child can give the terminal back
// first.
void ignoreStop(int) {}

constexpr const char* kUsage = "usage: r [--help] [--cd-file FILE] [PROGRAM [ARGS...]]\n";

void usage() { std::fputs(kUsage, stderr); }

void help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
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
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help")
      o.help = true;
    else if (arg == "--cd-file" && i + 1 < argc)
      o.cdFile = argv[++i];
    else if (arg.rfind("--cd-file=", 0) == 0)
      o.cdFile = arg.substr(10);
    else
      return std::nullopt;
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
  nftw(
      dir.c_str(),
      [](const char* path, const struct stat*, int, FTW*) {
        (void)!remove(path);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

std::optional<Workspace> makeWorkspace() {
  const char* tmpdir = getenv("TMPDIR");
  std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
  std::string tmpl = base + "/zorva-XXXXXX";
  if (!mkdtemp(tmpl.data())) {  // mode 0700
    std::fprintf(stderr, "r: cannot make a private directory in %s: %s\n", base.c_str(),
                 std::strerror(errno));
    return std::nullopt;
  }
  return Workspace{tmpl};
}

// The filer gets a private TMP of its own when the user set none.
bool provideTmp(const Workspace& ws) {
  const char* tmp = getenv("TMP");
  if (tmp && *tmp) return true;
  if (mkdir(ws.tmp().c_str(), 0700) != 0) return false;
  return setenv("TMP", ws.tmp().c_str(), 1) == 0;
}

// The signals r ignores or catches, which a child gets at their defaults.
constexpr int kChildSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};

void resetChildSignals() {
  for (int sig : kChildSignals) signal(sig, SIG_DFL);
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
    followStop(pid, terminal);
  }
}

// Waits for the child, returns its code. r itself ignores the terminal's
// interrupt keys meanwhile, as system() does. A child that ends by a signal
// may have left the terminal in its modes: always so for the filer, which
// r then restores.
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

// The filer starts without a copy of r's pages (posix_spawn), its state
// descriptor and the directory watch kept open: its pid, 0 when it cannot
// be started (said so), -1 for a program the kernel cannot run itself
// (ENOEXEC), which takes the fork path, where execvp hands it to the shell.
pid_t spawnFiler(const std::vector<std::string>& words, const StateHandle& state) {
  std::vector<char*> argv = argvOf(words);
  std::vector<std::string> entries = {std::string(kResidentVariable) + "=" + state.variable};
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
void runPendingCommand(const Workspace& ws, const std::string& line, TerminalGuard& terminal) {
  std::string shell = commandInterpreter();
  std::string report = ws.cwdReport();
  unique_fd fd(open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  runChild({shell, "-c", withDirectoryReport(shell, line)}, terminal, false, [&] {
    unsetenv(kResidentVariable);
    if (fd && fd.get() != 3)
      dup2(fd.get(), 3);
    else if (fd.get() == 3)
      fcntl(3, F_SETFD, 0);
  });
  fd.reset();
  std::string dir = readReport(report);
  if (!dir.empty() && isDirectory(dir)) (void)!chdir(dir.c_str());
}

int runFiler(const StateHandle& state, const std::vector<std::string>& program, TerminalGuard& terminal) {
  pid_t pid = spawnFiler(program, state);
  if (pid == 0) return 127;
  if (pid > 0) return awaitChild(pid, terminal, true);
  return runChild(program, terminal, true, [&] {
    if (state.memory) fcntl(state.memory.get(), F_SETFD, 0);
    setenv(kResidentVariable, state.variable.c_str(), 1);
    if (state.watch && fcntl(state.watch.get(), F_SETFD, 0) == 0)
      setenv(kWatchVariable, std::to_string(state.watch.get()).c_str(), 1);
  });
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
int companion(const Options& options, const Workspace& ws, const StateHandle& state, Resident& resident) {
  std::vector<std::string> program = options.program;
  if (program.empty()) program.push_back(besideMe("kd"));
  TerminalGuard terminal;
  for (;;) {
    int code = runFiler(state, program, terminal);
    bool handOver = code == 0 && resident.handOver().runFlag == 1 && !gTerminated;
    if (!handOver) {
      writeCdFile(options.cdFile, resident.exitDirectory());
      return code;
    }
    // The line runs where the filer stood when it handed it over.
    std::string here = resident.exitDirectory();
    if (!here.empty() && isDirectory(here)) (void)!chdir(here.c_str());
    runPendingCommand(ws, resident.handOver().pendingCommand.str(), terminal);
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
  signal(SIGTSTP, ignoreStop);
}

// The block in a sealed memory file, else in the workspace's state file.
std::optional<StateHandle> makeState(const Workspace& ws, Resident& resident) {
  StateHandle state;
  state.watch.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  state.memory = createStateMemory();
  if (state.memory && resident.attachDescriptor(state.memory.get())) {
    state.variable = "/dev/fd/" + std::to_string(state.memory.get());
    return state;
  }
  state.memory.reset();
  if (!createStateFile(ws.stateFile()) || !resident.attachFile(ws.stateFile())) return std::nullopt;
  state.variable = ws.stateFile();
  return state;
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
  if (!ws) return 1;
  Resident resident;
  int code = 1;
  std::optional<StateHandle> state;
  if (!provideTmp(*ws) || !(state = makeState(*ws, resident))) {
    std::perror("r: cannot create the state file");
  } else {
    installSignals();
    code = companion(*options, *ws, *state, resident);
  }
  resident.detach();
  removeTree(ws->dir);
  return code;
}

}  // namespace
}  // namespace kd

int main(int argc, char** argv) { return kd::run(argc, argv); }
