/*
 * Turns a US-layout character and a set of modifiers into the keystroke a test wants to type.
 * letter() takes the scan code from the row tables and then lets the modifiers change the
 * character, never the scan code.
 */
#include "machine/headless/keys.h"

#include <cstring>

namespace kd {

namespace {

// Characters of the US layout by scan code, unshifted and shifted.
struct Row {
  std::uint8_t firstScan;
  const char* plain;
  const char* shifted;
};
constexpr Row kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

std::uint8_t scanOf(char c) {
  for (const Row& row : kRows) {
    // strchr also finds the terminating NUL, so c is tested too. 'x' is at index 2 of the row from
    // 0x2B, giving 0x2D.
    if (const char* p = std::strchr(row.plain, c); p && c) return row.firstScan + (p - row.plain);
    if (const char* p = std::strchr(row.shifted, c); p && c) return row.firstScan + (p - row.shifted);
  }
  return 0;
}

std::uint8_t controlChar(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
  if (c == '[') return 0x1B;
  if (c == '\\') return 0x1C;
  if (c == ']') return 0x1D;
  return 0;
}

}  // namespace

Keystroke letter(char c, std::uint8_t shift) {
  Keystroke k{scanOf(c), std::uint8_t(c), shift};
  // Alt is tested first, so Ctrl and Alt together give character 0.
  if (shift & shift::Alt)
    k.ch = 0;
  else if (shift & shift::Ctrl)
    k.ch = controlChar(c);
  else if ((shift & (shift::LeftShift | shift::RightShift)) && c >= 'a' && c <= 'z')
    k.ch = c - 'a' + 'A';
  return k;
}

}  // namespace kd
