// Host names compared as a user reads them: letters without regard to
// case (ASCII, Latin, Greek, Cyrillic and full-width Latin), character by
// character, bytes that are no UTF-8 each a character of their own.
#include "base/text.h"
#include "machine/dos/dos_impl.h"

namespace kd {

namespace {

// The code point at i and its length; a byte that starts no valid
// sequence is one character of its own, returned as 0x110000 + byte.
std::size_t nextChar(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  std::size_t n = c < 0x80                 ? 1
                  : c >= 0xC2 && c <= 0xDF ? 2
                  : c >= 0xE0 && c <= 0xEF ? 3
                  : c >= 0xF0 && c <= 0xF4 ? 4
                                           : 0;
  bool valid = n > 0 && i + n <= s.size();
  for (std::size_t k = 1; valid && k < n; ++k) valid = (b(k) & 0xC0) == 0x80;
  if (!valid) {
    cp = 0x110000 + c;
    return 1;
  }
  cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(k) & 0x3F);
  return n;
}

char32_t capital(char32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  if (cp < 0xE0) return cp;
  if (cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) return cp & ~char32_t(1);
  if (cp >= 0x139 && cp <= 0x148) return (cp & 1) ? cp : cp - 1;
  if (cp >= 0x3B1 && cp <= 0x3C9) return cp == 0x3C2 ? 0x3A3 : cp - 0x20;
  if (cp >= 0x430 && cp <= 0x44F) return cp - 0x20;
  if (cp >= 0x450 && cp <= 0x45F) return cp - 0x50;
  if (cp >= 0xFF41 && cp <= 0xFF5A) return cp - 0x20;
  return cp;
}

void appendChar(std::string& out, char32_t cp, std::string_view original) {
  if (cp >= 0x110000)
    out += original;
  else
    AppendUtf8(out, cp);
}

// The characters of folded text, one code point each.
std::u32string charsOf(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    i += nextChar(s, i, cp);
    out.push_back(capital(cp));
  }
  return out;
}

}  // namespace

std::string Dos::foldedHostName(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  for (std::size_t i = 0; i < host.size();) {
    if (auto c = static_cast<unsigned char>(host[i]); c < 0x80) {  // most names are ASCII throughout
      out += char(c >= 'a' && c <= 'z' ? c - 0x20 : c);
      ++i;
      continue;
    }
    char32_t cp = 0;
    std::size_t n = nextChar(host, i, cp);
    appendChar(out, capital(cp), host.substr(i, n));
    i += n;
  }
  return out;
}

std::string Dos::hostPattern(std::string_view typed) const {
  std::string host;
  if (!impl_->cp.toHost(typed, host)) host = typed;
  return foldedHostName(host);
}

bool Dos::hostNameMatches(std::string_view pattern, std::string_view host) {
  std::u32string p = charsOf(pattern), h = charsOf(host);
  // Greedy with one step back to the last "*": a pattern is short.
  std::size_t i = 0, j = 0, star = std::u32string::npos, mark = 0;
  while (i < p.size()) {
    if (p[i] == U'*') {
      star = i++;
      mark = j;
    } else if (j < h.size() && (p[i] == U'?' || p[i] == h[j])) {
      ++i;
      ++j;
    } else if (star != std::u32string::npos && mark < h.size()) {
      i = star + 1;
      j = ++mark;
    } else {
      return false;
    }
  }
  return true;  // what follows the pattern is free: it names a beginning
}

}  // namespace kd
