/*
 * Both commands return at once and leave the windows as they are.
 */
#include "core/window_exchange.h"

namespace kd {

void ExchangeWindow(Filer&) {}
void CopyWindow(Filer&) {}

}  // namespace kd
