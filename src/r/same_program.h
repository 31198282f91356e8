// Whether a program file is this very program: the same build, told by the
// build id the linker put in both.
#pragma once
#include <string>

namespace kd {

// The file at path has this program's build id; false when either has none
// or the file cannot be read.
bool sameBuildAsMe(const std::string& path);

}  // namespace kd
