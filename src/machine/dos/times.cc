// Packed DOS date and time in local time, clamped to what the fields hold.
#include <time.h>

#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

namespace {

constexpr std::uint32_t kEarliest = (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
// The last field counts two-second steps, so 29 stands for 58 seconds.
constexpr std::uint32_t kLatest = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;

}  // namespace

std::uint32_t packDosTime(std::int64_t unixSeconds) {
  time_t t = time_t(unixSeconds);
  struct tm lt {};
  if (!localtime_r(&t, &lt)) return kEarliest;
  int year = lt.tm_year + 1900;
  if (year < 1980) return kEarliest;
  if (year > 2107) return kLatest;
  // tm_mon counts from 0 and the DOS month from 1; 2024-03-05 gives 44<<9 | 3<<5 | 5 = 0x5865.
  std::uint32_t date = std::uint32_t(((year - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  // Five bits cannot hold 59, so seconds are halved and an odd one is lost in a round trip.
  std::uint32_t clock = std::uint32_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
  return (date << 16) | clock;
}

std::int64_t unpackDosTime(std::uint32_t dosTime) {
  struct tm lt {};
  std::uint32_t date = dosTime >> 16, clock = dosTime & 0xFFFF;
  lt.tm_year = int((date >> 9) & 0x7F) + 80;
  // A zero month or day is not rejected: mktime normalizes it, so a dosTime of 0 becomes
  // 1979-11-30.
  lt.tm_mon = int((date >> 5) & 0x0F) - 1;
  lt.tm_mday = int(date & 0x1F);
  lt.tm_hour = int(clock >> 11);
  lt.tm_min = int((clock >> 5) & 0x3F);
  lt.tm_sec = int(clock & 0x1F) * 2;
  // Lets mktime work out daylight saving for that date; 0 would put summer times an hour off.
  lt.tm_isdst = -1;
  return std::int64_t(mktime(&lt));
}

}  // namespace kd::dos_detail
