// What the benchmarks that run kd in a pseudo-terminal look for on its
// screen.
#pragma once
#include "harness/pty_session.h"

namespace kd::bench {

// The first complete frame: both window frames from row 6, both status
// lines on the frame's bottom row with their figures.
bool KdFrame(const kd::test::Screen& s);

}  // namespace kd::bench
