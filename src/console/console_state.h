// What the console keeps for the whole run: geometry, the text window, the
// current attribute, start-up values and the key state.
#pragma once
#include <cstdint>

namespace kd {

struct ConsoleState {
  // Filled in by the console module.
};

}  // namespace kd
