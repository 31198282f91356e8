// Every text the user sees goes through tr(): the English build returns it
// as it is, the Japanese build looks up its Shift-JIS form (and returns the
// English text when it has none).
#pragma once
#include <string_view>

namespace kd {

std::string_view tr(std::string_view english);
// The name of internal command row `row` as the help screen and the
// confirmation show it; a table of its own, since a command name may equal
// a heading that stays English ("HELP").
std::string_view trCommandName(int row, std::string_view english);
bool japaneseBuild();

}  // namespace kd
