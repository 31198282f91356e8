/*
 * Translates between code page 932 bytes and Unicode in both directions. Single bytes are mapped
 * by ranges, while lead/trail pairs are looked up in a table that iconv fills at the first use.
 * The way back answers printable ASCII and half-width katakana by arithmetic and opens iconv for
 * each other character. Failure shows as zero inside the table and as an empty result to callers.
 */
#include "machine/term/sjis.h"

#include <iconv.h>
#include <vector>

#include "machine/term/cp437.h"

namespace kd {
namespace {

// DOS/V codes 01h-06h: the corners, then the vertical and horizontal line.
constexpr char32_t kLineDrawing[7] = {0, 0x250C, 0x2510, 0x2514, 0x2518, 0x2502, 0x2500};

constexpr int kLeads = 0x100, kTrails = 0x100;

// Runs iconv over one character; 0 when it fails or yields more than one.
char32_t convertOne(iconv_t cd, const char* in, std::size_t inLen) {
  char32_t out[2] = {0, 0};
  char* inPtr = const_cast<char*>(in);
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLen, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
  // All input must be used and four of the eight output bytes left over, which means exactly one
  // character was written.
  if (inLen != 0 || outLeft != sizeof out - sizeof(char32_t)) return 0;
  return out[0];
}

// Every pair decoded once, at the first use: rendering a screen of kanji
// then costs a table look-up a cell.
std::vector<char32_t> buildPairTable() {
  std::vector<char32_t> table(kLeads * kTrails, 0);
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  // Without a converter the table stays all zero, so sjisPairToUnicode finds no character for any
  // pair.
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!isSjisLead(static_cast<std::uint8_t>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (!isSjisTrail(static_cast<std::uint8_t>(trail))) continue;
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      // Puts the converter back in its initial state, so a pair that failed cannot affect the next
      // one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // The lead byte picks a row of 256: 82h A0h lands at 130 * 256 + 160 = 33440.
      table[lead * kTrails + trail] = convertOne(cd, pair, 2);
    }
  }
  iconv_close(cd);
  return table;
}

const std::vector<char32_t>& pairTable() {
  static const std::vector<char32_t> table = buildPairTable();
  return table;
}

}  // namespace

char32_t sjisSingleToUnicode(std::uint8_t byte) {
  if (byte >= 0x01 && byte <= 0x06) return kLineDrawing[byte];
  if (byte < 0x20 || byte == 0x7F) return cp437ToUnicode(byte);
  if (byte < 0x7F) return byte;  // 5Ch stays the backslash DOS paths use
  // Both ranges run in the same order, so B1h becomes FF61h + 10h = U+FF71.
  if (byte >= 0xA1 && byte <= 0xDF) return 0xFF61 + (byte - 0xA1);
  return kReplacementChar;
}

std::optional<char32_t> sjisPairToUnicode(std::uint8_t lead, std::uint8_t trail) {
  if (!isSjisLead(lead) || !isSjisTrail(trail)) return std::nullopt;
  char32_t cp = pairTable()[lead * kTrails + trail];
  if (cp == 0) return std::nullopt;
  return cp;
}

std::string unicodeToSjis(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return std::string(1, static_cast<char>(codePoint));
  if (codePoint >= 0xFF61 && codePoint <= 0xFF9F)
    return std::string(1, static_cast<char>(0xA1 + (codePoint - 0xFF61)));
  iconv_t cd = iconv_open("CP932", "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char32_t in = codePoint;
  char out[4];
  char* inPtr = reinterpret_cast<char*>(&in);
  char* outPtr = out;
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || inLeft != 0) return {};
  std::string bytes(out, sizeof out - outLeft);
  // Only pairs pass from here: a tab converts to one byte and so gives an empty string.
  if (bytes.size() != 2 || !isSjisLead(static_cast<std::uint8_t>(bytes[0]))) return {};
  return bytes;
}

}  // namespace kd
