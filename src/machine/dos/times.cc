// Packed DOS date and time in local time, clamped to what the fields hold.
#include <cstdint>
#include <time.h>

#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

namespace {

constexpr std::uint32_t kEarliest = (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
// The last field counts two-second steps, so 29 stands for 58 seconds.
constexpr std::uint32_t kLatest = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;

// The local time of one minute, kept by each thread: a search packs the
// times of thousands of files made within the same few minutes, and the C
// library takes a lock shared by all threads for each local time it works
// out. The offset from UTC changes only at whole minutes.
struct PackedMinute {
  std::int64_t minute = INT64_MIN;
  std::uint32_t packed = 0;  // the time at the minute's first second
  bool inRange = false;      // else packed is what every second of it gives
};

// The fields of a local time from 1980 on, packed.
std::uint32_t packFields(const struct tm& lt) {
  std::uint32_t date = std::uint32_t(((lt.tm_year + 1900 - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  return (date << 16) | std::uint32_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
}

}  // namespace

std::uint32_t packDosTime(std::int64_t unixSeconds) {
  thread_local PackedMinute last;
  std::int64_t minute = unixSeconds >= 0 ? unixSeconds / 60 : -((-unixSeconds + 59) / 60);
  std::int64_t second = unixSeconds - minute * 60;
  if (minute != last.minute) {
    time_t t = time_t(minute * 60);
    struct tm lt {};
    last.minute = minute;
    last.inRange = false;
    int year = localtime_r(&t, &lt) ? lt.tm_year + 1900 : 0;
    if (year < 1980) {
      last.packed = kEarliest;
    } else if (year > 2107) {
      last.packed = kLatest;
    } else {
      last.packed = packFields(lt);
      last.inRange = lt.tm_sec == 0;
    }
    if (!last.inRange && year >= 1980 && year <= 2107) {  // a minute that does not start at :00 here
      last.minute = INT64_MIN;
      t = time_t(unixSeconds);
      return localtime_r(&t, &lt) ? packFields(lt) : kEarliest;
    }
  }
  return last.inRange ? last.packed | std::uint32_t(second / 2) : last.packed;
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
