// The companion's loop: start the filer, run what it hands over, start it
// again, until it ends for good.
#pragma once
#include "machine/resident/resident.h"
#include "r/companion_main.h"
#include "r/options.h"
#include "r/state_handle.h"
#include "r/workspace.h"

namespace kd {

// The filer's exit code, or 128 + the signal that ended r meanwhile.
int companion(const Options& options, const Workspace& ws, const StateHandle& state, Resident& resident,
              BuiltInFiler filer);

}  // namespace kd
