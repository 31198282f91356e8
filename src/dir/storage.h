// Where the two listings and the two screen buffers live: expanded memory
// when it is there and allowed, else three DOS blocks.
#pragma once
#include <cstdint>

namespace kd {

struct ListingStorage {
  // Filled in by the directory module.
};

}  // namespace kd
