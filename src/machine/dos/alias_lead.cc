/*
 * Fills out with the leading characters of a name as code page bytes for an alias, converting from
 * UTF-8 unless the text is already DOS text. ASCII goes through cleanAliasChar, and other
 * characters are kept only as half-width katakana or as a complete double-byte pair.
 */
#include "machine/dos/alias_lead.h"

#include <string>

#include "machine/dos/short_names.h"

namespace kd::dos_detail {

namespace {

// A stray continuation byte counts as one, so the scan still moves on.
std::size_t utf8Length(unsigned char c) { return c < 0xC0 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2; }

bool isHalfWidthKatakana(unsigned char c) { return c >= 0xA1 && c <= 0xDF; }

}  // namespace

std::size_t putDoubleByteLead(std::string_view part, bool dosText, std::size_t want, std::size_t room,
                              const CodePage& cp, char* out) {
  std::size_t n = 0;
  std::string dos;
  for (std::size_t i = 0; i < part.size() && n < want;) {
    unsigned char c = static_cast<unsigned char>(part[i]);
    if (c < 0x80) {
      if (char k = cleanAliasChar(c)) out[n++] = k;
      ++i;
      continue;
    }
    std::size_t len = dosText ? cp.charLength(part, i) : std::min(utf8Length(c), part.size() - i);
    bool converts = true;
    if (dosText)
      dos.assign(part.substr(i, len));
    else
      converts = cp.fromHost(part.substr(i, len), dos);
    i += len;
    if (!converts) continue;  // no such character in the code page
    if (dos.size() == 1 && isHalfWidthKatakana(static_cast<unsigned char>(dos[0]))) {
      out[n++] = dos[0];
    } else if (dos.size() == 2 && cp.isLead(static_cast<unsigned char>(dos[0]))) {
      // The loop tests want before each character, so a pair begun at want - 1 ends one byte past
      // it; room is the limit that stops a pair.
      if (n + 2 > room) break;  // never half a character
      out[n++] = dos[0];
      out[n++] = dos[1];
    }
  }
  return n;
}

}  // namespace kd::dos_detail
