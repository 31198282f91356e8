/*
 * Takes and releases DOS memory in 16-byte paragraphs, leaving each call's result in the storage's
 * error byte, with a variant that throws when memory runs out.
 */
#include "model/dos_memory.h"

#include "model/filer.h"

namespace kd {

bool DosAlloc(Dos& dos, ListingStorage& storage, FarPtr& block, std::uint32_t bytes) {
  std::uint32_t paragraphs = (bytes + 15) / 16;
  // DOS takes a 16-bit count: 65536 bytes are 4096 paragraphs, but 0x10000 paragraphs would be cut
  // to 0 by the cast below.
  if (paragraphs > 0xFFFF) {
    storage.dosMemoryError = std::uint8_t(DosError::NotEnoughMemory);
    return false;
  }
  std::uint16_t segment = 0, largest = 0;
  DosError e = dos.allocate(std::uint16_t(paragraphs), segment, largest);
  storage.dosMemoryError = std::uint8_t(code(e));
  if (!ok(e)) return false;
  block = FarPtr{segment, 0};
  return true;
}

bool DosFree(Dos& dos, ListingStorage& storage, FarPtr block) {
  DosError e = dos.release(block.seg);
  storage.dosMemoryError = std::uint8_t(code(e));
  return ok(e);
}

FarPtr DosAllocOrExit(Dos& dos, ListingStorage& storage, std::uint32_t bytes) {
  FarPtr block;
  if (!DosAlloc(dos, storage, block, bytes)) throw FilerExit{exit_code::NoMemory};
  return block;
}

}  // namespace kd
