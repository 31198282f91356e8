/*
 * Turns the far pointers in the listing storage into spans of one shared length.
 */
#include "model/screen_buffers.h"

#include "model/filer.h"

namespace kd {

namespace {

std::uint8_t* Bytes(Memory& memory, FarPtr p) { return memory.at(p); }

}  // namespace

// The span copies nothing: writing through it changes the saved screen in memory.
std::span<std::uint8_t> DosScreenBuffer(const ListingStorage& storage, Memory& memory) {
  return {Bytes(memory, storage.dosScreen), storage.screenBytes};
}

std::span<std::uint8_t> FilerScreenBuffer(const ListingStorage& storage, Memory& memory) {
  return {Bytes(memory, storage.filerScreen), storage.screenBytes};
}

std::size_t ScreenBufferBytes(const ListingStorage& storage) { return storage.screenBytes; }

}  // namespace kd
