/*
 * Turns numbers, attribute bits and packed DOS times into the fixed-width texts of the information
 * lines. Padded and Grouped do the alignment and widen rather than cut. DiskLine builds on both
 * and tries ever shorter forms until one fits. The functions keep no state and depend only on
 * their arguments.
 */
#include "commands/info/info_formats.h"

#include <cstdio>

namespace kd {

std::string Padded(std::uint64_t n, int width) {
  std::string digits = std::to_string(n);
  // Checking the length first keeps the unsigned subtraction from wrapping when the number is
  // wider than the field.
  return digits.size() >= std::size_t(width) ? digits
                                             : std::string(std::size_t(width) - digits.size(), ' ') + digits;
}

std::string Grouped(std::uint64_t n, int width) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three, but not at the
    // front: 1234567 gets one with 6 left and one with 3 left, giving 1,234,567.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out.size() >= std::size_t(width) ? out : std::string(std::size_t(width) - out.size(), ' ') + out;
}

namespace {

std::string DiskLineIn(std::uint64_t total, std::uint64_t free, std::uint64_t used, std::uint32_t cluster,
                       int width, const char* separator, int shift, const char* unit) {
  // The shift divides by a power of 1024 and rounds down.
  auto figure = [&](std::uint64_t n) { return Grouped(n >> shift, width) + unit; };
  return "DiskSize" + figure(total) + separator + "DiskFree" + figure(free) + separator + "used" +
         figure(used) + separator + "Clst" + Padded(cluster, 5);
}

}  // namespace

std::string DiskLine(std::uint64_t total, std::uint64_t free, std::uint64_t used, std::uint32_t cluster,
                     std::size_t width) {
  std::string line = DiskLineIn(total, free, used, cluster, 13, " / ", 0, "");
  if (line.size() <= width) return line;
  struct Form {
    int shift;
    const char* unit;
  };
  // Width 0 removes the padding, and exact bytes are tried before any unit. If even "G" is too
  // long, that last form is returned as it is.
  for (Form form : {Form{0, ""}, Form{10, "K"}, Form{20, "M"}, Form{30, "G"}}) {
    line = DiskLineIn(total, free, used, cluster, 0, "/", form.shift, form.unit);
    if (line.size() <= width) break;
  }
  return line;
}

std::string AttributeText(std::uint8_t attrs) {
  std::string out = "rhsa";
  // Same order as the letters, so 0x21 gives "r__a". Other bits, such as 0x10, have no letter.
  const std::uint8_t bits[] = {0x01, 0x02, 0x04, 0x20};
  for (int i = 0; i < 4; ++i)
    if (!(attrs & bits[i])) out[std::size_t(i)] = '_';
  return out;
}

std::string DateTimeText(std::uint32_t dosTime) {
  // The upper half holds the date, with the year counted from 1980 in its top 7 bits. Seconds are
  // stored halved, so a stored 29 prints as 58.
  unsigned date = dosTime >> 16, time = dosTime & 0xFFFF;
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u  %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 0x0F,
                date & 0x1F, time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2);
  return text;
}

std::string PercentPart(std::uint64_t size, std::uint64_t used) {
  if (used <= 1024) return {};
  // Dividing by 1024 before multiplying by 100 keeps terabyte sizes from overflowing. The check
  // above makes the divisor at least 1.
  return " (" + std::to_string((size / 1024) * 100 / (used / 1024)) + "%)";
}

}  // namespace kd
