#include "machine/dos/name_bytes.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace kd::dos_detail {

namespace {

// The first block a copy of a listing fills: a listing held elsewhere
// may be copied for every name it takes.
constexpr std::size_t kFirstOfCopy = 256;

}  // namespace

std::optional<NameRef> NameBytes::keep(std::string_view s) {
  assert(s.size() <= kBlock);
  // The last block is filled on only while no copy shares it: a copy's
  // names end where they ended when it was made, and another copy may
  // fill on the same bytes.
  bool shared = !blocks_.empty() && blocks_.back().use_count() > 1;
  if (blocks_.empty() || shared || used_ + s.size() > size_) {
    if (blocks_.size() == kBlocks) return std::nullopt;
    // A directory read fills blocks of the largest size at once; a copy
    // starts small and doubles.
    std::size_t size = blocks_.empty() ? kBlock : shared ? kFirstOfCopy : std::min(kBlock, 2 * size_);
    size_ = std::max(size, s.size());
    blocks_.push_back(std::shared_ptr<char[]>(new char[size_]));
    used_ = 0;
  }
  NameRef ref(blocks_.size() - 1, used_);
  std::memcpy(blocks_.back().get() + used_, s.data(), s.size());
  used_ += s.size();
  return ref;
}

}  // namespace kd::dos_detail
