// A readable name for one case of a parameterized suite: the text of the
// case with every byte that a test name cannot hold made "_".
#pragma once
#include <string>
#include <string_view>

namespace kd {

inline std::string ParamName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name += kept ? c : '_';
  }
  return name;
}

}  // namespace kd
