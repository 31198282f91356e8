// The conventional-memory arena: blocks of paragraphs between a base
// segment and A000h, handed out first fit, best fit or last fit as DOS does.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/types.h"

namespace kd::dos_detail {

class Arena {
 public:
  struct Block {
    std::uint16_t seg, size;  // size in paragraphs
  };
  Arena(std::uint16_t base, std::uint16_t end) : base_(base), end_(end) {}
  DosError allocate(std::uint16_t paragraphs, std::uint8_t strategy, std::uint16_t& segment,
                    std::uint16_t& largest);
  DosError release(std::uint16_t segment);
  std::uint16_t largestFree() const;
  std::uint16_t base() const { return base_; }
  std::uint16_t end() const { return end_; }

 private:
  std::uint16_t base_, end_;
  // The blocks in use, by segment: a sorted array, which a copy that takes
  // and gives back a buffer for every file changes without allocating.
  std::vector<Block> used_;
  std::vector<Block>::iterator placeOf(std::uint16_t segment);  // the first block at or after it
};

}  // namespace kd::dos_detail
