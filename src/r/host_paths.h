// Small questions about host paths. r keeps to plain POSIX calls:
// std::filesystem would bring most of the C++ library's locale machinery
// into r, which costs start-up time and memory on every run of the filer.
#pragma once
#include <string>

namespace kd {

std::string besideMe(const std::string& name);  // NAME in r's own directory
std::string fileName(const std::string& path);  // the last component
bool isDirectory(const std::string& path);
bool isExecutable(const std::string& path);  // a regular file r may run

}  // namespace kd
