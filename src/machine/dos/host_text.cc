// Host text files shown as DOS text: a file written on this host is UTF-8,
// and each of its characters is shown as the code page's character, or as
// one replacement character when the code page has none.
#include <algorithm>

#include "machine/dos/dos_impl.h"

namespace kd {

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// One valid character of n bytes, overlong forms and surrogates refused.
bool validSequence(std::string_view s) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  for (std::size_t i = 1; i < s.size(); ++i)
    if (!continuation(b(i))) return false;
  if (s.size() == 3 && b(0) == 0xE0 && b(1) < 0xA0) return false;
  if (s.size() == 3 && b(0) == 0xED && b(1) >= 0xA0) return false;
  if (s.size() == 4 && b(0) == 0xF0 && b(1) < 0x90) return false;
  if (s.size() == 4 && b(0) == 0xF4 && b(1) >= 0x90) return false;
  return true;
}

}  // namespace

std::size_t Dos::hostCharacterLength(std::uint8_t lead) const {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool Dos::isHostText(std::string_view bytes, bool whole) const {
  std::size_t i = 0;
  while (i < bytes.size()) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = hostCharacterLength(c);
    if (n == 0) return false;
    if (i + n > bytes.size()) return !whole && validSequence(bytes.substr(i));
    if (!validSequence(bytes.substr(i, n))) return false;
    i += n;
  }
  return true;
}

bool Dos::hostCharacter(std::string_view sequence, DosText& out) const {
  if (sequence.empty() || hostCharacterLength(std::uint8_t(sequence[0])) != sequence.size() ||
      !validSequence(sequence))
    return false;
  if (!impl_->cp.fromHost(sequence, out) || out.empty() || static_cast<unsigned char>(out[0]) < 0x20)
    out = replacementCharacter();
  return true;
}

DosText Dos::hostTextAsDos(std::string_view host, std::size_t* firstLost) const {
  DosText out;
  out.reserve(host.size());
  if (firstLost) *firstLost = std::string_view::npos;
  std::string one;
  for (std::size_t i = 0; i < host.size();) {
    auto c = static_cast<unsigned char>(host[i]);
    if (c < 0x80) {
      out.push_back(char(c));
      ++i;
      continue;
    }
    std::size_t n = std::min(std::max<std::size_t>(hostCharacterLength(c), 1), host.size() - i);
    std::string_view sequence = host.substr(i, n);
    bool held = n > 1 && validSequence(sequence) && impl_->cp.fromHost(sequence, one) && !one.empty() &&
                static_cast<unsigned char>(one[0]) >= 0x20 && static_cast<unsigned char>(one[0]) != 0x7F;
    if (!held) {
      if (firstLost && *firstLost == std::string_view::npos) *firstLost = i;
      one = "?";
      if (n > 1 && !validSequence(sequence)) n = 1;
    }
    out += one;
    i += n;
  }
  return out;
}

DosText Dos::replacementCharacter() const {
  // A small square on code page 437; the geta mark, the Japanese sign for
  // a missing character, on 932.
  return impl_->cp.doubleByte() ? DosText("\x81\xAC") : DosText("\xFE");
}

}  // namespace kd
