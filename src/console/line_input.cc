#include "console/line_input.h"

#include "core/filer.h"

namespace kd {

void LineInput(Filer&, std::string&, std::size_t, int, bool) {}
void AddToHistory(Filer&, std::string_view) {}
int HistoryCount(Filer&) { return {};}
bool IsDoubleByteAt(const Filer&, std::string_view, std::size_t) { return {};}
bool AskYesNo(Filer&) { return {};}
void ChooseFromList(Filer&, const ChoiceList&, int, int, int&, std::uint8_t&, std::uint8_t&) {}

}  // namespace kd
