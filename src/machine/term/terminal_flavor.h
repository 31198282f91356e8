// The families of terminals whose sequences differ (CSI 25~ and the like)
// and what the console cannot take (key protocols, palette sequences).
#pragma once
#include <string_view>

namespace kd {

enum class TerminalFlavor { Xterm, Rxvt, Linux };

TerminalFlavor terminalFlavorFor(std::string_view term);

}  // namespace kd
