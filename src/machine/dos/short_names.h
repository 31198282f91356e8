// 8.3 names: which host names show as themselves, and stable aliases in
// the manner of Samba's mangled names for all the others.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/code_page.h"

namespace kd::dos_detail {

// A valid DOS 8.3 name as it stands (case is not judged here): a base of 1
// to 8 characters, an optional dot and 1 to 3 extension characters, only
// characters DOS allows in names.
bool isShortName(std::string_view text, const CodePage& cp);
// CON, NUL, AUX, PRN, COM1-4, LPT1-3, with or without an extension.
bool isDeviceName(std::string_view upperText);
// A name a long-name call may give a host file: no control characters,
// none of \ / : * ? " < > |, not "." or "..".
bool isLongName(std::string_view text, const CodePage& cp);
bool hasWildcards(std::string_view text);

// The alias of one host name: a few cleaned lead characters, base-36 hash
// digits of the exact host bytes (and the salt), "~" at the seventh place,
// up to three cleaned extension characters.
std::string makeAlias(std::string_view host, std::uint32_t salt);

// One host name of a directory and the DOS names it gets.
struct NameSlot {
  std::string host;        // exact host bytes
  std::string text;        // code-page form, when convertible (textOk)
  bool textOk = false;
  std::string shortName;   // the 8.3 name or alias, upper case
};

// Gives every slot its short name. A valid 8.3 name unique under upper
// case keeps itself; of case twins the exact upper-case one keeps it; all
// others get aliases unique in the set. When aliases collide the larger
// host name re-hashes with the next salt, so a name's alias depends only on
// the names it collides with, not on directory order.
void assignShortNames(std::vector<NameSlot>& slots, const CodePage& cp);

}  // namespace kd::dos_detail
