#include "console/popup_menu.h"

#include <new>

#include "console/window_display.h"
#include "model/dos_memory.h"
#include "model/filer.h"
#include "model/tables.h"

namespace kd {

std::string KeyedItem(std::uint8_t key, std::string_view text) {
  std::string item(1, key == kUnboundKey ? ' ' : char(key));
  item += ": ";
  item += text;
  item.resize(kKeyedItemWidth, ' ');
  return item;
}

void ChooseInPopup(Filer& f, Window w, const std::function<void(ChoiceList&)>& fill, int first, int last,
                   int& cursor, std::uint8_t& key) {
  FarPtr block = DosAllocOrExit(f.machine.dos, f.storage, sizeof(ChoiceList));
  auto* list = new (f.machine.memory.at(block)) ChoiceList();
  fill(*list);
  OpenPopup(f.screen, w);
  std::uint8_t modifiers = 0;
  ChooseFromList(f, *list, first, last, cursor, modifiers, key);
  list->~ChoiceList();
  DosFree(f.machine.dos, f.storage, block);
}

}  // namespace kd
