// The single-byte character sets of the locales a terminal may run in, as
// tables of the character each byte from 80h up stands for.
#pragma once
#include <cstddef>

namespace kd {

struct SingleByteSet {
  const char* key;      // the codeset as a locale names it, lower case without - and _
  const char* name;     // as iconv names it
  char16_t upper[128];  // the characters of bytes 80h-FFh; 0: none a terminal shows in one cell
};

extern const SingleByteSet kSingleByteSets[];
extern const std::size_t kSingleByteSetCount;

}  // namespace kd
