/*
 * Pins the exact texts of the formatting functions, blanks included, with no filer or disk
 * involved. The values sit at the edges: field widths just filled or passed, the 32-bit limit, and
 * sizes in terabytes.
 */
#include "commands/info/info_formats.h"

#include <gtest/gtest.h>

namespace kd {
namespace {

TEST(InfoFormats, GroupedFiguresFillThirteenColumnsAndGrowPastThem) {
  struct Case {
    std::uint64_t n;
    const char* text;
  };
  // 4,294,967,295 fills the 13 columns exactly and the next value needs more than 32 bits; 18
  // terabytes takes 18 columns and widens the field.
  for (Case c : {Case{0, "            0"}, Case{999, "          999"}, Case{1000, "        1,000"},
                 Case{1234567, "    1,234,567"}, Case{4294967295u, "4,294,967,295"},
                 Case{4294967296u, "4,294,967,296"}, Case{18000000000000u, "18,000,000,000,000"}})
    EXPECT_EQ(Grouped(c.n), c.text) << c.n;
}

TEST(InfoFormats, PaddedFigures) {
  EXPECT_EQ(Padded(4096, 5), " 4096");
  EXPECT_EQ(Padded(2097152, 5), "2097152");
  EXPECT_EQ(Padded(2, 8), "       2");
}

TEST(InfoFormats, TheDiskLineNeverWrapsAndNeverLies) {
  EXPECT_EQ(DiskLine(5000000, 1000000, 4000000, 2048, 78),
            "DiskSize    5,000,000 / DiskFree    1,000,000 / used    4,000,000 / Clst 2048");
  // Padded, this line would take 82 columns; without blanks it takes 76 and keeps exact bytes.
  EXPECT_EQ(DiskLine(270553174016u, 81345753088u, 189207420928u, 4096, 78),
            "DiskSize270,553,174,016/DiskFree81,345,753,088/used189,207,420,928/Clst 4096");
  std::uint64_t tb18 = 18000000000000u;
  // Even without blanks the byte figures need 84 columns, so they change to KiB:
  // 18,000,000,000,000 / 1024 = 17,578,125,000.
  EXPECT_EQ(DiskLine(tb18, tb18 / 2, tb18 / 2, 4096, 78),
            "DiskSize17,578,125,000K/DiskFree8,789,062,500K/used8,789,062,500K/Clst 4096");
}

TEST(InfoFormats, AttributeLetters) {
  EXPECT_EQ(AttributeText(0x21), "r__a");
  EXPECT_EQ(AttributeText(0x00), "____");
  // 0x37 also has bit 0x10 set, which must not show.
  EXPECT_EQ(AttributeText(0x37), "rhsa");
}

TEST(InfoFormats, DatesHaveFourDigitYearsAndEvenSeconds) {
  std::uint32_t t = ((2026u - 1980) << 25) | (12u << 21) | (20u << 16) | (13u << 11) | (5u << 5) | 29u;
  EXPECT_EQ(DateTimeText(t), "2026-12-20  13:05:58");
  // The smallest valid date: year 0, month 1, day 1.
  EXPECT_EQ(DateTimeText(1u << 21 | 1u << 16), "1980-01-01  00:00:00");
}

TEST(InfoFormats, ThePercentagePart) {
  EXPECT_EQ(PercentPart(500, 5000000), " (0%)");
  EXPECT_EQ(PercentPart(1024 * 50, 1024 * 100), " (50%)");
  // Exactly 1024 bytes used is the last value that gives no percentage.
  EXPECT_EQ(PercentPart(4096, 1024), "");
  EXPECT_EQ(PercentPart(std::uint64_t(1) << 42, std::uint64_t(1) << 43), " (50%)");  // terabytes
}

}  // namespace
}  // namespace kd
