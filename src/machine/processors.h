// How many processors this process may run on (its affinity, which what it
// starts keeps): work beside the main thread or beside the filer gains only
// where there are two.
#pragma once
#include <sched.h>

namespace kd {

// 0 when the kernel will not say.
inline unsigned processorsToRunOn() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? unsigned(CPU_COUNT(&cpus)) : 0u;
}

}  // namespace kd
