// Start-up in its fixed order: the console, the configuration, the
// storage, the companion's block, the screen and both windows.
#pragma once
#include <vector>

#include "model/filer.h"

namespace kd {

void StartUp(Filer& f, const std::vector<DosText>& args);

}  // namespace kd
