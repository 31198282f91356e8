// The key codes of the filer: every key it acts on is one KeyCode byte
// plus a modifier byte (1 Shift, 4 Ctrl, 8 Alt). KD.DEF binds commands to
// them, by character or by name.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kd {

// Named key codes.
namespace keycode {
constexpr std::uint8_t Del = 0x07, BS = 0x08, Tab = 0x09, Clr = 0x0C, Home = 0x0B, Help = 0x11, Ins = 0x12,
                       Esc = 0x1B, Stop = 0x03, Copy = 0x10, CR = 0x0D, Space = 0x20, F1 = 0x80, F12 = 0x8B,
                       None = 0xFF;
// The six movement codes.
constexpr std::uint8_t Up = 0x05, Down = 0x18, Left = 0x13, Right = 0x04, PgUp = 0x0A, PgDn = 0x0E;
}  // namespace keycode

// Modifier bits.
namespace mods {
constexpr std::uint8_t Shift = 1, Ctrl = 4, Alt = 8;
}

struct KeyName {
  std::string_view name;  // up to 8 characters
  std::uint8_t code;
};

// 25 entries; the 25th is "KEYTABLE" with code 00h. The configuration
// reader searches all 25, the help screens the first 24.
extern const std::array<KeyName, 25> KeyNameTable;
constexpr int kHelpKeyNames = 24;

// "[" + name + "]" for one of the first 24 named codes, else the code as
// a one-character text.
std::string KeyLabel(std::uint8_t code);
// "\" for Shift, "@" for Alt, "^" for Ctrl, a space for anything else.
char ModifierLabel(std::uint8_t modifiers);

}  // namespace kd
