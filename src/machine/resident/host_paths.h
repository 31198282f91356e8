// Small questions about host paths, for r and for the filer that starts
// it. They keep to plain POSIX calls: std::filesystem would bring most of
// the C++ library's locale machinery into r, which costs start-up time and
// memory on every run of the filer.
#pragma once
#include <string>

namespace kd {

std::string ownPath();                          // this program's file; empty when unknown
std::string besideMe(const std::string& name);  // NAME in this program's directory
std::string fileName(const std::string& path);  // the last component
bool isDirectory(const std::string& path);
bool isExecutable(const std::string& path);  // a regular file r may run

}  // namespace kd
