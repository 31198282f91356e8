// Command keys pressed inside a screen that passes them on (the viewer, a
// help page) run their commands as the main loop's dispatch would. The
// dispatch lives above the commands, so it hands these screens itself as
// this interface when it runs them.
#pragma once
#include <cstdint>

namespace kd {

class CommandKeys {
 public:
  // The external commands bound to the key (their masks tested against
  // the cursor file); true when one ran.
  virtual bool runExternal(std::uint8_t key, std::uint8_t mods) = 0;
  // The internal commands first, then the external ones; true when one ran.
  virtual bool run(std::uint8_t key, std::uint8_t mods) = 0;

 protected:
  ~CommandKeys() = default;
};

}  // namespace kd
