#include "machine/term/charset.h"

#include <algorithm>
#include <cstdlib>

#include "base/text.h"

namespace kd {
namespace {

// The codeset part of a locale name ("de_DE.ISO-8859-1@euro" gives
// "iso88591"), lower case without - and _.
std::string codesetOf(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view set = name.substr(dot + 1);
  set = set.substr(0, set.find('@'));
  std::string out;
  for (char c : set) {
    if (c == '-' || c == '_') continue;
    out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

// Latin-9 differs from Latin-1 in eight places.
constexpr struct {
  char32_t cp;
  unsigned char byte;
} kLatin9[] = {{0x20AC, 0xA4}, {0x0160, 0xA6}, {0x0161, 0xA8}, {0x017D, 0xB4},
               {0x017E, 0xB8}, {0x0152, 0xBC}, {0x0153, 0xBD}, {0x0178, 0xBE}};

bool latin9Replaced(char32_t cp) {
  for (auto [c, byte] : kLatin9)
    if (cp == byte) return true;
  return false;
}

// The code point at text[i], advancing i; U+FFFD for a byte that starts
// no character.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i++]);
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (lead >= 0x80 && more == 0) return 0xFFFD;
  char32_t cp = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  for (; more > 0 && i < text.size(); --more, ++i) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (b & 0x3F);
  }
  return more == 0 ? cp : 0xFFFD;
}

}  // namespace

std::string textInCharset(std::string_view utf8, int cells, Charset charset) {
  if (charset == Charset::Utf8) return std::string(utf8);
  std::string out;
  for (std::size_t i = 0; i < utf8.size() && int(out.size()) < cells;)
    appendInCharset(out, nextCodePoint(utf8, i), charset);
  out.resize(std::size_t(std::max(cells, 0)), '?');
  return out;
}

Charset charsetOfLocale(std::string_view lcAll, std::string_view lcCtype, std::string_view lang) {
  std::string_view name = !lcAll.empty() ? lcAll : !lcCtype.empty() ? lcCtype : lang;
  std::string set = codesetOf(name);
  if (set == "utf8") return Charset::Utf8;
  if (set == "iso88591" || set == "latin1") return Charset::Latin1;
  if (set == "iso885915" || set == "latin9") return Charset::Latin9;
  // glibc's "xx_YY@euro" locales are ISO 8859-15.
  if (set.empty() && name.ends_with("@euro")) return Charset::Latin9;
  return Charset::Ascii;
}

Charset charsetFromEnvironment() {
  auto value = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v ? v : "");
  };
  return charsetOfLocale(value("LC_ALL"), value("LC_CTYPE"), value("LANG"));
}

char32_t codePointOfByte(unsigned char byte, Charset charset) {
  if (charset == Charset::Latin9)
    for (auto [cp, b] : kLatin9)
      if (b == byte) return cp;
  return byte;
}

char asciiForm(char32_t cp) {
  if (cp < 0x80) return char(cp);
  switch (cp) {
    case 0x2500:
    case 0x2501: return '-';  // ─ ━
    case 0x2550: return '=';  // ═
    case 0x2502:
    case 0x2503:
    case 0x2551: return '|';
    case 0x2591:
    case 0x2592:
    case 0x2593:
    case 0x2588: return '#';
    case 0x2580:
    case 0x2584:
    case 0x258C:
    case 0x2590:
    case 0x25A0: return '#';
    case 0x2190:
    case 0x25C4: return '<';
    case 0x2192:
    case 0x25BA: return '>';
    case 0x2191:
    case 0x25B2: return '^';
    case 0x2193:
    case 0x25BC: return 'v';
    case 0x00B7:
    case 0x2219:
    case 0x2022: return '.';
    case 0x00A0: return ' ';
    case 0xFF5E: return '~';
    default: break;
  }
  // Every other line-drawing character is a corner, a tee or a cross.
  if (cp >= 0x2500 && cp <= 0x257F) return '+';
  return '?';
}

void appendInCharset(std::string& out, char32_t cp, Charset charset) {
  switch (charset) {
    case Charset::Utf8: AppendUtf8(out, cp); return;
    case Charset::Latin1:
      if (cp >= 0xA0 && cp <= 0xFF) {
        out += char(cp);
        return;
      }
      break;
    case Charset::Latin9:
      for (auto [c, byte] : kLatin9)
        if (c == cp) {
          out += char(byte);
          return;
        }
      if (cp >= 0xA0 && cp <= 0xFF && !latin9Replaced(cp)) {
        out += char(cp);
        return;
      }
      break;
    case Charset::Ascii: break;
  }
  out += asciiForm(cp);
}

}  // namespace kd
