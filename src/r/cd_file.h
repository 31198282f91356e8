// The file of --cd-file: the directory the filer quit in, for the shell
// functions in shell/, which change to it.
#pragma once
#include <string>

namespace kd {

void writeCdFile(const std::string& path, const std::string& dir);  // nothing when either is empty

}  // namespace kd
