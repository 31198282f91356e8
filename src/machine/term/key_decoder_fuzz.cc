// Random bytes as what a terminal sends: the decoder must finish on every
// input, take every byte (nothing waits after the time-out), make no key
// out of nothing, and read the same keys however the bytes were split into
// reads.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/term/key_decoder.h"

namespace {

using kd::KeyDecoder;
using kd::Keystroke;

std::vector<Keystroke> drain(KeyDecoder& d) {
  std::vector<Keystroke> keys;
  while (auto k = d.next()) keys.push_back(*k);
  return keys;
}

// The bytes in reads of the given sizes, the last one taking the rest.
std::vector<Keystroke> decode(KeyDecoder d, std::string_view bytes, const std::vector<std::size_t>& reads) {
  for (std::size_t size : reads) {
    std::size_t n = size < bytes.size() ? size : bytes.size();
    d.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  d.feed(bytes);
  d.timeout();
  if (d.waitingForMore()) __builtin_trap();
  return drain(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte chooses the machine, the second how the reads are cut.
  auto layout = data[0] & 1 ? kd::KeyboardLayout::Jp : kd::KeyboardLayout::Us;
  auto flavor = static_cast<kd::TerminalFlavor>((data[0] >> 1) % 3);
  int codePage = data[0] & 8 ? 932 : 437;
  std::size_t step = 1 + data[1] % 7;
  std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  KeyDecoder fresh(layout, flavor, codePage);
  std::vector<Keystroke> whole = decode(fresh, bytes, {});
  if (whole.size() > bytes.size()) __builtin_trap();
  std::vector<std::size_t> reads(bytes.size() / step + 1, step);
  if (decode(fresh, bytes, reads) != whole) __builtin_trap();
  return 0;
}
