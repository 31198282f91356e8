/*
 * Serves rows of a zero-filled command table, giving empty text for a null name.
 */
#include "core/dispatch.h"

namespace kd {

static const InternalCommand kTable[kInternalCommands] = {};

// row is not checked and must lie below kInternalCommands.
const InternalCommand& InternalCommandRow(int row) { return kTable[row]; }
std::string_view CommandName(int row) { return kTable[row].name ? kTable[row].name : ""; }
void DispatchKey(Filer&, std::uint8_t, std::uint8_t) {}

}  // namespace kd
