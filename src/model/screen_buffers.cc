#include "model/screen_buffers.h"

#include "model/filer.h"

namespace kd {

namespace {

std::uint8_t* Bytes(Filer& f, FarPtr p) { return f.machine.memory.at(p); }

}  // namespace

std::span<std::uint8_t> DosScreenBuffer(Filer& f) {
  return {Bytes(f, f.storage.dosScreen), f.storage.screenBytes};
}

std::span<std::uint8_t> FilerScreenBuffer(Filer& f) {
  return {Bytes(f, f.storage.filerScreen), f.storage.screenBytes};
}

std::size_t ScreenBufferBytes(const ListingStorage& storage) { return storage.screenBytes; }

}  // namespace kd
