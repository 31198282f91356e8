// Every text the user sees goes through tr(): the English build returns it
// as it is, the Japanese build looks up its Shift-JIS form (and returns the
// English text when it has none).
#pragma once
#include <string_view>

namespace kd {

std::string_view tr(std::string_view english);
bool japaneseBuild();

}  // namespace kd
