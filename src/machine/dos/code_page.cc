#include "machine/dos/code_page.h"

#include <cerrno>

#include "machine/dos/cp437_chars.h"

namespace kd::dos_detail {

namespace {

bool allAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Strict UTF-8 to code page 437: overlong forms, surrogates and code
// points the code page lacks fail, as they fail through iconv.
bool utf8To437(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size();) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += char(c);
      ++i;
      continue;
    }
    std::size_t n = c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > in.size()) return false;  // every character of 437 is in the BMP
    char32_t cp = c & (n == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(in[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) return false;
    std::uint8_t b = cp437HighByte(cp);
    if (!b) return false;
    out += char(b);
    i += n;
  }
  return true;
}

void cp437ToUtf8(std::string_view in, std::string& out) {
  out.clear();
  for (unsigned char c : in) {
    char32_t cp = c < 0x80 ? c : kCp437High[c - 0x80];
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
}

// Lower-case letters of code page 437 that have a capital in it.
unsigned char upper437(unsigned char c) {
  switch (c) {
    case 0x81: return 0x9A;  // u umlaut
    case 0x82: return 0x90;  // e acute
    case 0x84: return 0x8E;  // a umlaut
    case 0x86: return 0x8F;  // a ring
    case 0x87: return 0x80;  // c cedilla
    case 0x91: return 0x92;  // ae
    case 0x94: return 0x99;  // o umlaut
    case 0xA4: return 0xA5;  // n tilde
    default: return c;
  }
}

}  // namespace

// Code page 437 converts through its own table: no converter module is
// loaded at start, which lets the programs of that machine link whole.
CodePage::CodePage(int number)
    : number_(number == 932 ? 932 : 437),
      toCodePage_(number_ == 932 ? iconv_open("CP932", "UTF-8") : iconv_t(-1)),
      toUtf8_(number_ == 932 ? iconv_open("UTF-8", "CP932") : iconv_t(-1)) {}

CodePage::~CodePage() {
  if (toCodePage_ != iconv_t(-1)) iconv_close(toCodePage_);
  if (toUtf8_ != iconv_t(-1)) iconv_close(toUtf8_);
}

bool CodePage::convert(iconv_t cd, std::string_view in, std::string& out) const {
  out.clear();
  if (cd == iconv_t(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t left = in.size();
  char buffer[1024];
  while (left > 0) {
    char* dst = buffer;
    std::size_t room = sizeof buffer;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, std::size_t(dst - buffer));
    if (r == std::size_t(-1) && errno != E2BIG) return false;
    if (r != std::size_t(-1) && r > 0) return false;  // irreversible: a guess was made
  }
  char* dst = buffer;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &dst, &room);
  out.append(buffer, std::size_t(dst - buffer));
  return true;
}

bool CodePage::fromHost(std::string_view host, std::string& out) const {
  if (allAscii(host)) {
    out.assign(host);
    return true;
  }
  if (number_ == 437) return utf8To437(host, out);
  std::string back;
  return convert(toCodePage_, host, out) && convert(toUtf8_, out, back) && back == host;
}

bool CodePage::toHost(std::string_view text, std::string& out) const {
  if (allAscii(text)) {
    out.assign(text);
    return true;
  }
  if (number_ == 437) {
    cp437ToUtf8(text, out);
    return true;
  }
  return convert(toUtf8_, text, out);
}

std::string CodePage::fromHostLossy(std::string_view host) const {
  std::string out;
  if (fromHost(host, out)) return out;
  out.clear();
  // Character by character: a UTF-8 sequence that does not convert is "?".
  std::size_t i = 0;
  while (i < host.size()) {
    unsigned char c = static_cast<unsigned char>(host[i]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    n = std::min(n, host.size() - i);
    for (std::size_t k = 1; k < n; ++k)  // a broken sequence is one byte, one "?"
      if ((static_cast<unsigned char>(host[i + k]) & 0xC0) != 0x80) n = 1;
    std::string one;
    out += fromHost(host.substr(i, n), one) ? one : std::string("?");
    i += n;
  }
  return out;
}

std::string CodePage::upper(std::string_view text) const {
  std::string out(text);
  upperInPlace(out.data(), out.size());
  return out;
}

// Every name of a directory comes through here: ASCII takes one test.
void CodePage::upperInPlace(char* text, std::size_t size) const {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z')
      text[i] = char(c - 32);
    else if (c < 0x80)
      continue;
    else if (isLead(c) && i + 1 < size)
      ++i;  // the second byte of a pair stays as it is
    else if (number_ == 437)
      text[i] = char(upper437(c));
  }
}

}  // namespace kd::dos_detail
