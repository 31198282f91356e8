// The state block the filer shares: a memory file handed down as a
// descriptor, or a file in the workspace.
#pragma once
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "machine/resident/resident.h"
#include "r/workspace.h"

namespace kd {

struct StateHandle {
  unique_fd memory;      // the memory file, if any
  std::string variable;  // what ZORVA_RESIDENT says to the filer
  // The kernel's watch of directories, handed to each filer started: the
  // kernel lets go of an instance only after a grace period of some
  // milliseconds, which a filer ending for a command would otherwise wait.
  unique_fd watch;
};

// The block in a sealed memory file, else in the workspace's state file.
std::optional<StateHandle> makeState(const Workspace& ws, Resident& resident);

}  // namespace kd
