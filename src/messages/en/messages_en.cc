#include "messages/messages.h"

namespace kd {

std::string_view tr(Message m) { return m.english(); }
std::string_view Translation(std::string_view) { return {}; }
std::string_view trCommandName(int, std::string_view english) { return english; }
bool japaneseBuild() { return false; }

}  // namespace kd
