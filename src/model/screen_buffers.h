// The two saved screens (character, attribute pairs like the text buffer):
// the DOS screen found at start-up and the filer's own while another screen
// is shown. Map them first (MapScreens); each is ScreenBufferBytes() long.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace kd {

struct ListingStorage;
class Memory;

std::span<std::uint8_t> DosScreenBuffer(const ListingStorage& storage, Memory& memory);
std::span<std::uint8_t> FilerScreenBuffer(const ListingStorage& storage, Memory& memory);
std::size_t ScreenBufferBytes(const ListingStorage& storage);

}  // namespace kd
