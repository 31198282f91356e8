// Host paths put together: a directory and a name in it, a root and the
// names below it, with one "/" between any two parts.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kd::dos_detail {

// Into out, keeping the room it has.
inline void hostChildInto(std::string& out, std::string_view dir, std::string_view name) {
  out.reserve(dir.size() + 1 + name.size());
  out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
}

inline std::string hostChild(std::string_view dir, std::string_view name) {
  std::string out;
  hostChildInto(out, dir, name);
  return out;
}

inline std::string hostBelow(std::string_view root, const std::vector<std::string>& names) {
  std::size_t size = root.size();
  for (const auto& n : names) size += n.size() + 1;
  std::string out;
  out.reserve(size);  // made once: the file calls take it for every path
  out = root;
  for (const auto& n : names) {
    if (out.empty() || out.back() != '/') out += '/';
    out += n;
  }
  return out;
}

}  // namespace kd::dos_detail
