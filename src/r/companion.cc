#include "r/companion.h"

#include <functional>
#include <unistd.h>

#include "machine/processors.h"
#include "machine/resident/host_paths.h"
#include "r/cd_file.h"
#include "r/filer_process.h"
#include "r/shell_command.h"
#include "r/signals.h"
#include "r/terminal_guard.h"

namespace kd {

// The filer hands over (exit 0 with runFlag 1), r runs the line and starts
// the filer again without arguments; anything else ends r with the filer's
// code.
int companion(const Options& options, const Workspace& ws, const StateHandle& state, Resident& resident,
              BuiltInFiler filer) {
  std::vector<std::string> program = options.program;
  // The kd (or a kd or kdj named without a path) installed or built beside
  // r, else the one on PATH: an installation need not be on PATH.
  if (program.empty()) program.push_back("kd");
  if (program[0] == "kd" || program[0] == "kdj") {
    std::string beside = besideMe(program[0]);
    if (isExecutable(beside)) program[0] = beside;
  }
  TerminalGuard terminal;
  std::string status;
  // The workspaces of gone r's are gone when the filer shows its first
  // screen: removed while it starts where a processor is to spare, else
  // before.
  std::function<void()> sweep = [&ws] { removeStaleWorkspaces(ws); };
  if (processorsToRunOn() < 2) {
    sweep();
    sweep = nullptr;
  }
  for (;;) {
    int code = runFiler(state, program, status, terminal, filer, sweep);
    sweep = nullptr;
    bool handOver = code == 0 && resident.handOver().runFlag == 1 && !gTerminated;
    if (!handOver) {
      writeCdFile(options.cdFile, resident.exitDirectory());
      if (terminal.modesChanged()) terminal.restoreModes();  // the shell gets them as it left them
      return code;
    }
    // The line runs where the filer stood when it handed it over.
    std::string here = resident.exitDirectory();
    if (!here.empty() && isDirectory(here)) (void)!chdir(here.c_str());
    status = statusReport(runPendingCommand(ws, resident.handOver().pendingCommand.str(), terminal));
    if (gTerminated) return 128 + gTerminated;  // hung up while the command ran
    program.resize(1);
  }
}

}  // namespace kd
