// A terminal that changes size while the filer runs: the screen is drawn
// again at the new size, each window's cursor kept on its entry.
#pragma once
#include "model/filer.h"

namespace kd {

// Draws the whole screen again for the new size. On a screen too small to
// draw in, it says so and waits for keys until the terminal is large
// enough again.
void RedrawAfterResize(Filer& f);

// The idle part of the main loop's key wait (as WaitKey's own, clock
// included) with a look at the screen size on every pass, so a resized
// terminal is drawn again while the filer waits. Returns when a key waits.
void WaitWatchingTheSize(Filer& f);

}  // namespace kd
