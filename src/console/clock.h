// The clock of the title box, drawn while the filer waits for a key.
#pragma once
#include <string>

#include "machine/dos/dos.h"

namespace kd {

struct Console;

// The clock of the title box: "Dec.19(Thu)04:43:07", 19 characters.
std::string ClockText(const DosDateTime& t);
// One pass of a key wait: draws the clock when it is requested and returns
// how long to wait for a key, to the next full second so the clock changes
// on time; a second without the clock.
int ClockIdleMilliseconds(Console& screen);

}  // namespace kd
