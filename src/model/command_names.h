// The names of the internal command table's rows as the user sees them:
// on the help pages, before the last chance to stop, in the viewer.
#pragma once
#include <string_view>

namespace kd {

std::string_view CommandName(int row);  // empty for a row without one

}  // namespace kd
