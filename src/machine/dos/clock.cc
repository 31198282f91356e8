// DOS 2Ah / 2Ch: the date and time, from the host's local clock.
#include <ctime>
#include <sys/time.h>

#include "machine/dos/dos_impl.h"

namespace kd {

DosDateTime Dos::getDateTime() const {
  timeval now{};
  gettimeofday(&now, nullptr);
  // The local date and time are worked out again once a second only: a
  // copy asks for the time for every file.
  Impl& d = *impl_;
  if (now.tv_sec != d.clockSecond) {
    std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &d.clockLocal);
    d.clockSecond = now.tv_sec;
  }
  const std::tm& local = d.clockLocal;
  DosDateTime t;
  t.year = static_cast<std::uint16_t>(local.tm_year + 1900);
  t.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  t.day = static_cast<std::uint8_t>(local.tm_mday);
  t.dayOfWeek = static_cast<std::uint8_t>(local.tm_wday);
  t.hour = static_cast<std::uint8_t>(local.tm_hour);
  t.minute = static_cast<std::uint8_t>(local.tm_min);
  t.second = static_cast<std::uint8_t>(local.tm_sec);
  t.hundredths = static_cast<std::uint8_t>(now.tv_usec / 10000);
  return t;
}

}  // namespace kd
