// The two saved screens (character, attribute pairs like the text buffer):
// the DOS screen found at start-up and the filer's own while another screen
// is shown. Map them first (MapScreens); each is ScreenBufferBytes() long.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "model/console_state.h"

namespace kd {

struct ListingStorage;
class Memory;
class Ems;

// What saving and restoring the whole screen works on: the console, and
// the listing storage that holds the two saved screens in mapped memory.
// A view of the filer's state: it holds references and is passed by value.
struct Screens {
  Console& screen;
  ListingStorage& storage;
  Memory& memory;
  Ems& ems;
};

std::span<std::uint8_t> DosScreenBuffer(const ListingStorage& storage, Memory& memory);
std::span<std::uint8_t> FilerScreenBuffer(const ListingStorage& storage, Memory& memory);
std::size_t ScreenBufferBytes(const ListingStorage& storage);

}  // namespace kd
