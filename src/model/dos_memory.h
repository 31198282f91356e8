// DOS memory blocks for the filer: (bytes + 15) div 16 paragraphs of the
// machine's arena.
#pragma once
#include <cstdint>

#include "machine/memory/memory.h"

namespace kd {

struct Filer;

// On success block is the segment with offset 0 and the storage's error
// byte is 0; on failure the error byte holds the DOS error and block is
// unchanged. Returns whether it worked.
bool DosAlloc(Filer& f, FarPtr& block, std::uint32_t bytes);
bool DosFree(Filer& f, FarPtr block);
// DosAlloc that ends the program with exit code 5 when it fails.
FarPtr DosAllocOrExit(Filer& f, std::uint32_t bytes);

}  // namespace kd
