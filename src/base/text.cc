#include "base/text.h"

#include "base/double_byte.h"

namespace kd {

void UpperCaseInPlace(std::string& text, bool doubleByte) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, doubleByte)) text[i] = UpperByte(text[i]);
}

}  // namespace kd
