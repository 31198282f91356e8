#include "machine/memory/memory.h"

#include <new>
#include <sys/mman.h>

namespace kd {

// A shared anonymous mapping rather than a vector: the EMS manager replaces
// the frame's pages in place with MAP_FIXED, which needs page-aligned memory
// that belongs to a mapping.
Memory::Memory() {
  void* p = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = static_cast<std::uint8_t*>(p);
}

Memory::~Memory() { munmap(base_, kSize); }

}  // namespace kd
