#include "base/text.h"

#include <algorithm>

#include "base/double_byte.h"

namespace kd {

void UpperCaseInPlace(std::string& text, bool doubleByte) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, doubleByte)) text[i] = UpperByte(text[i]);
}

bool SameText(std::string_view a, std::string_view b) {
  if (a == b) return true;  // the usual answer, found by one compare of the bytes
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return UpperByte(x) == UpperByte(y); });
}

}  // namespace kd
