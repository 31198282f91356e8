#include "machine/dos/arena.h"

#include <algorithm>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

namespace {

struct Gap {
  std::uint16_t seg;
  std::uint32_t size;
};

std::vector<Gap> gapsOf(const std::map<std::uint16_t, std::uint16_t>& used, std::uint16_t base,
                        std::uint16_t end) {
  std::vector<Gap> gaps;
  std::uint32_t at = base;
  for (auto [seg, size] : used) {
    if (seg > at) gaps.push_back({std::uint16_t(at), seg - at});
    at = std::uint32_t(seg) + size;
  }
  if (end > at) gaps.push_back({std::uint16_t(at), end - at});
  return gaps;
}

}  // namespace

std::uint16_t Arena::largestFree() const {
  std::uint32_t best = 0;
  for (const Gap& g : gapsOf(used_, base_, end_)) best = std::max(best, g.size);
  return std::uint16_t(std::min<std::uint32_t>(best, 0xFFFF));
}

DosError Arena::allocate(std::uint16_t paragraphs, std::uint8_t strategy, std::uint16_t& segment,
                         std::uint16_t& largest) {
  std::uint32_t want = std::max<std::uint32_t>(paragraphs, 1);  // a block always has an address
  std::vector<Gap> gaps = gapsOf(used_, base_, end_);
  const Gap* pick = nullptr;
  for (const Gap& g : gaps) {
    if (g.size < want) continue;
    if (!pick || strategy == strategy::LastFit || (strategy == strategy::BestFit && g.size < pick->size))
      pick = &g;
    if (strategy == strategy::FirstFit) break;
  }
  if (!pick) {
    largest = largestFree();
    return DosError::NotEnoughMemory;
  }
  segment = strategy == strategy::LastFit ? std::uint16_t(pick->seg + pick->size - want) : pick->seg;
  used_[segment] = std::uint16_t(want);
  largest = largestFree();
  return DosError::Ok;
}

DosError Arena::release(std::uint16_t segment) {
  return used_.erase(segment) ? DosError::Ok : DosError::InvalidBlock;
}

}  // namespace kd::dos_detail

namespace kd {

DosError Dos::allocate(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest) {
  return impl_->arena.allocate(paragraphs, allocationStrategy(), segment, largest);
}

DosError Dos::release(std::uint16_t segment) { return impl_->arena.release(segment); }

std::uint8_t Dos::allocationStrategy() const { return impl_->strategy; }

// Values above last fit (the upper-memory bits) count as last fit.
void Dos::setAllocationStrategy(std::uint8_t s) {
  impl_->strategy = std::min<std::uint8_t>(s & 0x3F, strategy::LastFit);
}

}  // namespace kd
