// Keystrokes for tests, by the names of the keys.
#pragma once
#include <cstdint>

#include "machine/types.h"

namespace kd {

inline Keystroke key(std::uint8_t scan, std::uint8_t ch = 0, std::uint8_t shift = 0) {
  return Keystroke{scan, ch, shift};
}

namespace scan {
constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Space = 0x39, F1 = 0x3B,
                       F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43,
                       F10 = 0x44, Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F,
                       Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53, F11 = 0x85, F12 = 0x86;
}

// The key of a letter, digit or punctuation character on the US layout, with
// the character the BIOS gives: Shift upper-cases a letter, Ctrl gives the
// control character of a letter, Alt gives character 0. An unknown
// character gives scan 0.
Keystroke letter(char c, std::uint8_t shift = 0);

}  // namespace kd
