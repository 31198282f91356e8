// Keys: every key the filer acts on becomes one KeyCode byte, looked up
// from the scan code, plus a modifier byte (1 Shift, 4 Ctrl, 8 Alt). Also
// the raw key read of the line input, the diamond keys, the beep and the
// key labels of the help screens.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/types.h"

namespace kd {

struct Filer;
struct DosDateTime;

// Named key codes.
namespace keycode {
constexpr std::uint8_t Del = 0x07, BS = 0x08, Tab = 0x09, Clr = 0x0C,
                       Home = 0x0B, Help = 0x11, Ins = 0x12, Esc = 0x1B,
                       Stop = 0x03, Copy = 0x10, CR = 0x0D, Space = 0x20,
                       F1 = 0x80, F12 = 0x8B, None = 0xFF;
// The six movement codes.
constexpr std::uint8_t Up = 0x05, Down = 0x18, Left = 0x13, Right = 0x04,
                       PgUp = 0x0A, PgDn = 0x0E;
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

// Scan code -> key code; FFh: the key has no code.
extern const std::array<std::uint8_t, 256> KEYTABLE;

// The modifier byte from a BIOS shift state: either Shift gives 1, Ctrl
// and Alt pass, every other bit is cleared.
std::uint8_t ModifiersFromShiftState(std::uint8_t shiftState);

bool KeyAvailable(Filer& f);
// Waits for a key (showing the clock when ClockRequested), returns its
// code from KEYTABLE and sets LastModifiers; clears ClockRequested.
std::uint8_t WaitKey(Filer& f);

// One keystroke as DOS function 07h gives it: the character as typed, or
// for an extended key its scan byte (the cursor and editing keys mapped to
// their key codes). extended is true for a key that typed no character.
struct RawKey {
  std::uint8_t code = 0;
  bool extended = false;
};
RawKey ReadRawKey(Filer& f);
std::uint8_t ReadKeyRaw(Filer& f);  // ReadRawKey(f).code
// The mapping of ReadKeyRaw, for a keystroke already read.
RawKey RawKeyOf(const Keystroke& k);

// WordStar keys: only for Ctrl alone. Callers check the DiamondKeys switch.
void TranslateDiamond(std::uint8_t& modifiers, std::uint8_t& key);

void Beep(Filer& f);  // 2000 Hz, 10 ms

// "[" + name + "]" for one of the first 24 named codes, else the code as
// a one-character text.
std::string KeyLabel(std::uint8_t code);
// "\" for Shift, "@" for Alt, "^" for Ctrl, a space for anything else.
char ModifierLabel(std::uint8_t modifiers);

// The clock of the title box: "Dec.19(Thu)04:43:07", 19 characters.
std::string ClockText(const DosDateTime& t);
// Writes the clock into the text buffer's top row (character bytes only).
void DrawClock(Filer& f);

}  // namespace kd
