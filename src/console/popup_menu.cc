/*
 * Pads the rows of keyed lists to a fixed width and runs a list menu whose items live in a DOS
 * block, taken before the popup opens and freed after the menu ends.
 */
#include "console/popup_menu.h"

#include <new>

#include "console/window_display.h"
#include "model/dos_memory.h"
#include "model/tables.h"

namespace kd {

std::string KeyedItem(std::uint8_t key, std::string_view text) {
  std::string item(1, key == kUnboundKey ? ' ' : char(key));
  item += ": ";
  item += text;
  item.resize(kKeyedItemWidth, ' ');
  return item;
}

void ChooseInPopup(Console& screen, const DosBlocks& blocks, Window w,
                   const std::function<void(ChoiceList&)>& fill, int first, int last, int& cursor,
                   std::uint8_t& key) {
  FarPtr block = DosAllocOrExit(blocks.dos, blocks.storage, sizeof(ChoiceList));
  auto* list = new (blocks.memory.at(block)) ChoiceList();
  fill(*list);
  OpenPopup(screen, w);
  std::uint8_t modifiers = 0;
  ChooseFromList(screen, *list, first, last, cursor, modifiers, key);
  // Placement new built the list, so its destructor is called by hand before the block goes.
  list->~ChoiceList();
  DosFree(blocks.dos, blocks.storage, block);
}

}  // namespace kd
