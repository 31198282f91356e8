// Command keys pressed inside a screen that passes them on (the viewer, a
// help page) run their commands as the main loop's dispatch would, and
// the help lists the commands by their names. The dispatch lives above the
// commands, so the filer carries it.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/filer.h"

namespace kd {

// The external commands bound to the key (their masks tested against the
// cursor file); true when one ran.
inline bool PassExternalCommandKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  return f.commandKeys && f.commandKeys(f, key, mods, true);
}
// The internal commands first, then the external ones; true when one ran.
inline bool PassCommandKey(Filer& f, std::uint8_t key, std::uint8_t mods) {
  return f.commandKeys && f.commandKeys(f, key, mods, false);
}

}  // namespace kd
