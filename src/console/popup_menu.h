// A list menu in the popup box over a window, its list in a DOS block of
// its own for as long as the menu is open (running out of DOS memory ends
// the program with exit code 5).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/line_input.h"
#include "model/dos_memory.h"
#include "model/window.h"

namespace kd {

// fill writes the items (all empty before it); cursor starts the bar and
// comes back as the chosen line, 0 after Esc, with the key that ended the
// menu. The screen under the box is the caller's to save and restore.
void ChooseInPopup(Console& screen, const DosBlocks& blocks, Window w,
                   const std::function<void(ChoiceList&)>& fill, int first, int last, int& cursor,
                   std::uint8_t& key);

// A line of a keyed list (the jump list, the mask list): "K: text", a
// space for a row without a key, blank-padded to the width of the lists.
constexpr std::size_t kKeyedItemWidth = 34;
std::string KeyedItem(std::uint8_t key, std::string_view text);

}  // namespace kd
