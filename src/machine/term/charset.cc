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

// Other names locales give the sets.
constexpr struct {
  std::string_view alias, key;
} kAliases[] = {
    {"latin1", "iso88591"}, {"latin9", "iso885915"}, {"windows1251", "cp1251"}, {"windows1255", "cp1255"}};

}  // namespace

const Charset Charset::Utf8{Kind::Utf8, nullptr};
const Charset Charset::Ascii{Kind::Ascii, nullptr};
const Charset Charset::Latin1 = Charset::ofCodeset("iso88591");
const Charset Charset::Latin9 = Charset::ofCodeset("iso885915");

Charset Charset::ofCodeset(std::string_view key) {
  for (auto [alias, real] : kAliases)
    if (key == alias) key = real;
  for (std::size_t i = 0; i < kSingleByteSetCount; ++i)
    if (key == kSingleByteSets[i].key) return Charset(Kind::SingleByte, &kSingleByteSets[i]);
  return Charset(Kind::Ascii, nullptr);
}

const char* Charset::name() const { return set_ ? set_->name : isUtf8() ? "UTF-8" : "ASCII"; }

char32_t Charset::codePointOfByte(unsigned char byte) const {
  return set_ && byte >= 0x80 ? set_->upper[byte - 0x80] : 0;
}

// Bytes 80h-9Fh are never sent, though KOI8-R and CP1251 put characters
// there: a terminal in an 8-bit mode may take them for C1 controls (9Bh
// starts a control sequence on the Linux console).
unsigned char Charset::byteOf(char32_t cp) const {
  if (!set_ || cp < 0xA0 || cp > 0xFFFF) return 0;
  for (int i = 0x20; i < 128; ++i)
    if (set_->upper[i] == cp) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

Charset charsetOfLocale(std::string_view lcAll, std::string_view lcCtype, std::string_view lang) {
  std::string_view name = !lcAll.empty() ? lcAll : !lcCtype.empty() ? lcCtype : lang;
  std::string set = codesetOf(name);
  if (set == "utf8") return Charset::Utf8;
  // glibc's "xx_YY@euro" locales are ISO 8859-15.
  if (set.empty() && name.ends_with("@euro")) return Charset::Latin9;
  return Charset::ofCodeset(set);
}

Charset charsetFromEnvironment() {
  auto value = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v ? v : "");
  };
  return charsetOfLocale(value("LC_ALL"), value("LC_CTYPE"), value("LANG"));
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
  if (charset.isUtf8()) {
    AppendUtf8(out, cp);
    return;
  }
  if (unsigned char byte = charset.byteOf(cp)) {
    out += char(byte);
    return;
  }
  out += asciiForm(cp);
}

std::string textInCharset(std::string_view utf8, int cells, Charset charset) {
  if (charset.isUtf8()) return std::string(utf8);
  std::string out;
  for (std::size_t i = 0; i < utf8.size() && int(out.size()) < cells;)
    appendInCharset(out, nextCodePoint(utf8, i), charset);
  out.resize(std::size_t(std::max(cells, 0)), '?');
  return out;
}

}  // namespace kd
