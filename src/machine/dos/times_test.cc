#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "machine/dos/dos_impl.h"

namespace kd::testing_dos {
namespace {

// The packed time of a second as localtime gives it, field by field.
std::uint32_t Reference(std::int64_t unixSeconds) {
  time_t t = time_t(unixSeconds);
  struct tm lt {};
  if (!localtime_r(&t, &lt) || lt.tm_year + 1900 < 1980) return (1u << 21) | (1u << 16);
  if (lt.tm_year + 1900 > 2107)
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  std::uint32_t date = std::uint32_t(((lt.tm_year + 1900 - 1980) << 9) | ((lt.tm_mon + 1) << 5) | lt.tm_mday);
  return (date << 16) | std::uint32_t((lt.tm_hour << 11) | (lt.tm_min << 5) | (lt.tm_sec / 2));
}

// Times are packed a minute at a time: every second of the hours around
// a change of summer time (a whole hour in Berlin, half an hour on Lord
// Howe Island), the ends of the DOS range and times before 1970 come out
// as the local time of that second gives them, in any order of asking.
TEST(PackDosTime, EverySecondAsItsLocalTimeGivesIt) {
  const char* saved = std::getenv("TZ");
  std::string before = saved ? saved : "";
  struct Case {
    const char* zone;
    std::int64_t from;  // a change of summer time lies within the next two hours
  };
  for (Case c : {Case{"Europe/Berlin", 1711846800 - 3600}, Case{"Europe/Berlin", 1729990800 - 3600},
                 Case{"Australia/Lord_Howe", 1712415600 - 3600}, Case{"UTC", 315532800 - 3600},
                 Case{"UTC", 4354819200 - 3600}, Case{"America/New_York", -86400}}) {
    setenv("TZ", c.zone, 1);
    tzset();
    for (std::int64_t t = c.from; t < c.from + 7200; ++t)
      ASSERT_EQ(dos_detail::packDosTime(t), Reference(t)) << c.zone << " " << t;
    for (std::int64_t t = c.from + 7199; t >= c.from; t -= 7)  // backwards, across minutes
      ASSERT_EQ(dos_detail::packDosTime(t), Reference(t)) << c.zone << " " << t;
  }
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace kd::testing_dos
