// What one key press does: the six movement codes, the 38 internal
// commands, then the 99 external commands of KD.DEF.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/filer.h"

namespace kd {

using CommandHandler = void (*)(Filer&);

struct InternalCommand {
  const char* name;        // English table name; shown through tr()
  CommandHandler handler;
};

// Rows 0 to 37 of the internal command table.
const InternalCommand& InternalCommandRow(int row);
std::string_view CommandName(int row);  // the name as the user sees it

// Called once per key by the main loop, and again from inside the marking
// commands with 05h or 18h; re-entrant. key is upper-cased.
void DispatchKey(Filer& f, std::uint8_t key, std::uint8_t mods);

namespace keycode {
constexpr std::uint8_t Up = 0x05, Down = 0x18, Left = 0x13, Right = 0x04,
                       PageUp = 0x0A, PageDown = 0x0E, Enter = 0x0D, None = 0xFF;
}

}  // namespace kd
