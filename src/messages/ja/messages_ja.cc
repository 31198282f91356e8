#include "messages/common/messages.h"

namespace kd {

// Filled in as the Japanese catalogue grows.
std::string_view tr(std::string_view english) { return english; }
bool japaneseBuild() { return true; }

}  // namespace kd
