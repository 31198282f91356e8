/*
 * Maps key and modifier bytes to short labels by searching one fixed name table, with the
 * character itself as the fallback.
 */
#include "model/key_codes.h"

#include <string>

namespace kd {

// clang-format off
const std::array<KeyName, 25> KeyNameTable = {{
    {"BS", 0x08},   {"TAB", 0x09},  {"INS", 0x12},  {"DEL", 0x07},  {"CLR", 0x0C},
    {"HOME", 0x0B}, {"HELP", 0x11}, {"ESC", 0x1B},  {"STOP", 0x03}, {"COPY", 0x10},
    {"CR", 0x0D},   {"F01", 0x80},  {"F02", 0x81},  {"F03", 0x82},  {"F04", 0x83},
    {"F05", 0x84},  {"F06", 0x85},  {"F07", 0x86},  {"F08", 0x87},  {"F09", 0x88},
    {"F10", 0x89},  {"F11", 0x8A},  {"F12", 0x8B},  {"SPC", 0x20},  {"KEYTABLE", 0x00},
}};
// clang-format on

std::string KeyLabel(std::uint8_t code) {
  // The search stops before the KEYTABLE row, so code 00h never gives a bracketed name. 80h gives
  // "[F01]".
  for (int i = 0; i < kHelpKeyNames; ++i)
    if (KeyNameTable[i].code == code) return "[" + std::string(KeyNameTable[i].name) + "]";
  return std::string(1, static_cast<char>(code));
}

char ModifierLabel(std::uint8_t modifiers) {
  // The whole byte is compared, not its bits: Shift with Ctrl (5) matches no case and gives a
  // space.
  switch (modifiers) {
    case mods::Shift: return '\\';
    case mods::Alt: return '@';
    case mods::Ctrl: return '^';
    default: return ' ';
  }
}

}  // namespace kd
