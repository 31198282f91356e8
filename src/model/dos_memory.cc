#include "model/dos_memory.h"

#include "model/filer.h"

namespace kd {

bool DosAlloc(Filer& f, FarPtr& block, std::uint32_t bytes) {
  std::uint32_t paragraphs = (bytes + 15) / 16;
  if (paragraphs > 0xFFFF) {
    f.storage.dosMemoryError = std::uint8_t(DosError::NotEnoughMemory);
    return false;
  }
  std::uint16_t segment = 0, largest = 0;
  DosError e = f.machine.dos.allocate(std::uint16_t(paragraphs), segment, largest);
  f.storage.dosMemoryError = std::uint8_t(code(e));
  if (!ok(e)) return false;
  block = FarPtr{segment, 0};
  return true;
}

bool DosFree(Filer& f, FarPtr block) {
  DosError e = f.machine.dos.release(block.seg);
  f.storage.dosMemoryError = std::uint8_t(code(e));
  return ok(e);
}

FarPtr DosAllocOrExit(Filer& f, std::uint32_t bytes) {
  FarPtr block;
  if (!DosAlloc(f, block, bytes)) throw FilerExit{exit_code::NoMemory};
  return block;
}

}  // namespace kd
