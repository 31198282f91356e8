// The main loop: until QUIT, each pass records the windows' cursor entries,
// waits for a key (the clock and the terminal's size watched meanwhile) and
// dispatches it.
#pragma once
#include "model/filer.h"

namespace kd {

void MainLoop(Filer& f);

}  // namespace kd
