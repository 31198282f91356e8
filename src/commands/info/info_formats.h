// The number, attribute and date texts of the file information and the
// attribute and time-stamp commands.
#pragma once
#include <cstdint>
#include <string>

namespace kd {

// n right-aligned in width columns, digits grouped by three with ",". A
// figure wider than the field (a disk of many terabytes) widens it to the
// left rather than being cut.
std::string Grouped(std::uint64_t n, int width = 13);
// n right-aligned in width columns, no grouping; wider figures widen it.
std::string Padded(std::uint64_t n, int width);
// The disk line: size, free, used and cluster size. Figures past the
// 13-column fields (a disk of 10 GB and more) widen them to the left; when
// the line would then pass width, the blanks go, and after them the
// figures are written in KiB ("K"), then MiB ("M"), so the figures are
// never wrong and the line never wraps.
std::string DiskLine(std::uint64_t total, std::uint64_t free, std::uint64_t used, std::uint32_t cluster,
                     std::size_t width);
// "rhsa" with "_" for each bit that is clear.
std::string AttributeText(std::uint8_t attrs);
// "YYYY-MM-DD  HH:MM:SS" of a packed DOS date and time.
std::string DateTimeText(std::uint32_t dosTime);
// " (p%)" of size against the used space, or nothing for 1024 bytes used or less.
std::string PercentPart(std::uint64_t size, std::uint64_t used);

}  // namespace kd
