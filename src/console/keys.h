// Keys from the keyboard: the scan code becomes its KeyCode byte, the
// shift state its modifier byte. Also the raw key read of the line input,
// the diamond keys and the beep.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/types.h"
#include "model/key_codes.h"

namespace kd {

struct Console;

// Scan code -> key code; FFh: the key has no code.
extern const std::array<std::uint8_t, 256> KEYTABLE;

// The modifier byte from a BIOS shift state: either Shift gives 1, Ctrl
// and Alt pass, every other bit is cleared.
std::uint8_t ModifiersFromShiftState(std::uint8_t shiftState);

bool KeyAvailable(Console& screen);
// Waits for a key (showing the clock when clockRequested), returns its
// code from KEYTABLE and sets lastModifiers; clears clockRequested.
std::uint8_t WaitKey(Console& screen);

// One keystroke as DOS function 07h gives it: the character as typed, or
// for an extended key its scan byte (the cursor and editing keys mapped to
// their key codes). extended is true for a key that typed no character.
struct RawKey {
  std::uint8_t code = 0;
  bool extended = false;
};
RawKey ReadRawKey(Console& screen);
std::uint8_t ReadKeyRaw(Console& screen);  // ReadRawKey(screen).code
// The mapping of ReadKeyRaw, for a keystroke already read.
RawKey RawKeyOf(const Keystroke& k);

// WordStar keys: only for Ctrl alone. Callers check the DiamondKeys switch.
void TranslateDiamond(std::uint8_t& modifiers, std::uint8_t& key);

void Beep(Console& screen);  // 2000 Hz, 10 ms

}  // namespace kd
