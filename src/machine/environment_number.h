// A whole number read from an environment variable: digits only, within a
// range. Anything else is the user's mistake and is said so by the
// variable's name, never read as a part of it or as zero.
#pragma once
#include <string>
#include <string_view>

namespace kd {

// A value as it may be shown on the terminal: control bytes become '?'.
inline std::string shownValue(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// False, with a line naming the variable in error, when value is not a
// whole number from least to most.
inline bool wholeNumberFromEnvironment(std::string_view name, std::string_view value, unsigned long least,
                                       unsigned long most, unsigned long& out, std::string& error) {
  unsigned long n = 0;
  bool good = !value.empty() && value.size() <= 9;
  for (char c : value) {
    good = good && c >= '0' && c <= '9';
    if (good) n = n * 10 + static_cast<unsigned long>(c - '0');
  }
  if (good && n >= least && n <= most) {
    out = n;
    return true;
  }
  error += std::string(name) + "=" + shownValue(value) + " is not a whole number from " +
           std::to_string(least) + " to " + std::to_string(most) + "\n";
  return false;
}

}  // namespace kd
