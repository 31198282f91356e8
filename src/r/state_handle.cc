/*
 * Creates the state block in a memory file, named to the filer as /dev/fd/N, or else in the
 * workspace's state file.
 */
#include "r/state_handle.h"

#include <sys/inotify.h>

namespace kd {

std::optional<StateHandle> makeState(const Workspace& ws, Resident& resident) {
  StateHandle state;
  state.watch.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  state.memory = createStateMemory();
  if (state.memory && resident.attachDescriptor(state.memory.get())) {
    state.variable = "/dev/fd/" + std::to_string(state.memory.get());
    return state;
  }
  // Dropped before the fallback, so memory is set only when the block lives there.
  state.memory.reset();
  if (!createStateFile(ws.stateFile()) || !resident.attachFile(ws.stateFile())) return std::nullopt;
  state.variable = ws.stateFile();
  return state;
}

}  // namespace kd
