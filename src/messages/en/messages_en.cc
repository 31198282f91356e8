#include "messages/messages.h"

namespace kd {

std::string_view tr(std::string_view english) { return english; }
std::string_view trCommandName(int, std::string_view english) { return english; }
bool japaneseBuild() { return false; }

}  // namespace kd
