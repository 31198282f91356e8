// r, the resident companion: keeps the filer's state block in a private
// file between runs, runs the command line the filer hands over through the
// user's shell, and starts the filer again in the directory the command left.
//
//   r [--help] [--version] [--cd-file FILE] [--] [PROGRAM [ARGS...]]
//
// PROGRAM defaults to the kd beside r, else kd on PATH. With --cd-file, the directory the
// filer ended in is written to FILE, for the shell functions in shell/.
#include "r/companion_main.h"

#include <cstdio>
#include <optional>
#include <stdlib.h>

#include "machine/resident/companion_start.h"
#include "machine/resident/resident.h"
#include "r/companion.h"
#include "r/options.h"
#include "r/signals.h"
#include "r/state_handle.h"
#include "r/workspace.h"

namespace kd {
namespace {

int run(int argc, char** argv, BuiltInFiler filer) {
  unsetenv(kCompanionStartedVariable);  // the filer that started r has done its part
  int code = 0;
  std::optional<Options> options = parseArguments(argc, argv, code);
  if (!options) return code;
  std::optional<Workspace> ws = makeWorkspace();
  if (!ws) return 1;
  Resident resident;
  code = 1;
  std::optional<StateHandle> state;
  if (!provideTmp(*ws) || !(state = makeState(*ws, resident))) {
    std::perror("r: cannot create the state file");
  } else {
    installSignals();
    code = companion(*options, *ws, *state, resident, filer);
  }
  resident.detach();
  if (!ws->sharedTmpDir.empty()) removeTree(ws->sharedTmpDir);
  removeTree(ws->dir);
  return code;
}

}  // namespace

int companionMain(int argc, char** argv, BuiltInFiler filer) { return run(argc, argv, filer); }

}  // namespace kd
