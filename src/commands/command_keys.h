// Command keys pressed inside a screen that passes them on (the viewer, a
// help page): they run their commands as the main loop's dispatch would.
// The dispatch lives above the commands, so the filer carries it.
#pragma once
#include <cstdint>

#include "model/filer.h"

namespace kd {

// The external commands bound to the key (their masks tested against the
// cursor file); true when one ran.
inline bool RunExternalCommandKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  return f.commandKeys && f.commandKeys(f, key, mods, true);
}
// The internal commands first, then the external ones; true when one ran.
inline bool RunCommandKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  return f.commandKeys && f.commandKeys(f, key, mods, false);
}

}  // namespace kd
