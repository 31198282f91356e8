/*
 * A mask such as ".TXT" becomes the pattern "*.TXT", whose star leaves the base name free.
 */
#include "base/file_mask.h"

#include <string>

#include "base/dos_names.h"

namespace kd {

bool MatchesFileMask(std::string_view cursorFile, std::string_view mask, bool doubleByte) {
  return NameMatchesPattern(cursorFile, "*" + std::string(mask), doubleByte);
}

}  // namespace kd
