/*
 * Checks the clock text at two fixed times in December and January, with one-digit values that
 * must gain a leading zero.
 */
#include "console/clock.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(ClockText, IsMonthDayWeekdayAndTime) {
  DosDateTime t;
  t.year = 2024, t.month = 12, t.day = 19, t.dayOfWeek = 4;
  t.hour = 4, t.minute = 43, t.second = 7;
  EXPECT_EQ(ClockText(t), "Dec.19(Thu)04:43:07");
  t.month = 1, t.day = 2, t.dayOfWeek = 0, t.hour = 23, t.minute = 0, t.second = 59;
  EXPECT_EQ(ClockText(t), "Jan.02(Sun)23:00:59");
}

}  // namespace
}  // namespace kd
