// DOS memory blocks for the filer: (bytes + 15) div 16 paragraphs of the
// machine's arena.
#pragma once
#include <cstdint>

#include "machine/memory/memory.h"

namespace kd {

class Dos;
struct ListingStorage;

// On success block is the segment with offset 0 and the storage's error
// byte is 0; on failure the error byte holds the DOS error and block is
// unchanged. Returns whether it worked.
bool DosAlloc(Dos& dos, ListingStorage& storage, FarPtr& block, std::uint32_t bytes);
bool DosFree(Dos& dos, ListingStorage& storage, FarPtr block);
// DosAlloc that ends the program with exit_code::NoMemory when it fails.
FarPtr DosAllocOrExit(Dos& dos, ListingStorage& storage, std::uint32_t bytes);

// What taking a DOS block and using it works on: DOS, the storage that
// keeps the error byte, and the memory the block lies in. A view of the
// filer's state: it holds references and is passed by value.
struct DosBlocks {
  Dos& dos;
  ListingStorage& storage;
  Memory& memory;
};

}  // namespace kd
