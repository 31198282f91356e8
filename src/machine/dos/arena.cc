#include "machine/dos/arena.h"

#include <algorithm>
#include <optional>

#include "machine/dos/dos.h"
#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

namespace {

struct Gap {
  std::uint16_t seg;
  std::uint32_t size;
};

// Calls f(gap) for each free stretch, lowest first; no list is made (a
// copy takes and gives back its buffer for every file).
template <class F>
void forEachGap(const std::vector<Arena::Block>& used, std::uint16_t base, std::uint16_t end, F f) {
  std::uint32_t at = base;
  for (auto [seg, size] : used) {
    if (seg > at) f(Gap{std::uint16_t(at), seg - at});
    at = std::uint32_t(seg) + size;
  }
  if (end > at) f(Gap{std::uint16_t(at), end - at});
}

}  // namespace

std::vector<Arena::Block>::iterator Arena::placeOf(std::uint16_t segment) {
  return std::lower_bound(used_.begin(), used_.end(), segment,
                          [](const Block& b, std::uint16_t seg) { return b.seg < seg; });
}

std::uint16_t Arena::largestFree() const {
  std::uint32_t best = 0;
  forEachGap(used_, base_, end_, [&](Gap g) { best = std::max(best, g.size); });
  return std::uint16_t(std::min<std::uint32_t>(best, 0xFFFF));
}

DosError Arena::allocate(std::uint16_t paragraphs, std::uint8_t strategy, std::uint16_t& segment,
                         std::uint16_t& largest) {
  std::uint32_t want = std::max<std::uint32_t>(paragraphs, 1);  // a block always has an address
  std::optional<Gap> pick;
  bool taken = false;  // first fit: the first that holds it
  forEachGap(used_, base_, end_, [&](Gap g) {
    if (g.size < want || taken) return;
    if (!pick || strategy == strategy::LastFit || (strategy == strategy::BestFit && g.size < pick->size))
      pick = g;
    taken = strategy == strategy::FirstFit;
  });
  if (!pick) {
    largest = largestFree();
    return DosError::NotEnoughMemory;
  }
  segment = strategy == strategy::LastFit ? std::uint16_t(pick->seg + pick->size - want) : pick->seg;
  auto at = placeOf(segment);
  used_.insert(at, Block{segment, std::uint16_t(want)});
  return DosError::Ok;  // largest, as in DOS, tells only of a refusal
}

DosError Arena::release(std::uint16_t segment) {
  auto at = placeOf(segment);
  if (at == used_.end() || at->seg != segment) return DosError::InvalidBlock;
  used_.erase(at);
  return DosError::Ok;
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
