#include "machine/dos/code_page.h"

#include <cerrno>

namespace kd::dos_detail {

namespace {

bool allAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

const char* iconvName(int number) { return number == 932 ? "CP932" : "CP437"; }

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

CodePage::CodePage(int number)
    : number_(number == 932 ? 932 : 437),
      toCodePage_(iconv_open(iconvName(number_), "UTF-8")),
      toUtf8_(iconv_open("UTF-8", iconvName(number_))) {}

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
  std::string back;
  return convert(toCodePage_, host, out) && convert(toUtf8_, out, back) && back == host;
}

bool CodePage::toHost(std::string_view text, std::string& out) const {
  if (allAscii(text)) {
    out.assign(text);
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
    std::string one;
    out += fromHost(host.substr(i, n), one) ? one : std::string("?");
    i += n;
  }
  return out;
}

std::string CodePage::upper(std::string_view text) const {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); i += charLength(out, i)) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z')
      out[i] = char(c - 32);
    else if (number_ == 437)
      out[i] = char(upper437(c));
  }
  return out;
}

}  // namespace kd::dos_detail
