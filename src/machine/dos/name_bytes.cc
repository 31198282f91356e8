#include "machine/dos/name_bytes.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace kd::dos_detail {

namespace {

// A copy of a listing that takes a name needs little room of its own.
constexpr std::size_t kFirstOfCopy = NameBytes::kBlock / 16;

}  // namespace

std::optional<NameRef> NameBytes::keep(std::string_view s) {
  assert(s.size() <= kBlock);
  // The last block is filled on only while no copy shares it: a copy's
  // names end where they ended when it was made, and another copy may
  // fill on the same bytes.
  bool shared = !blocks_.empty() && blocks_.back().use_count() > 1;
  if (blocks_.empty() || shared || used_ + s.size() > size_) {
    if (blocks_.size() == kBlocks) return std::nullopt;
    size_ = shared ? std::max(kFirstOfCopy, s.size()) : kBlock;
    blocks_.push_back(std::shared_ptr<char[]>(new char[size_]));
    used_ = 0;
  }
  NameRef ref(blocks_.size() - 1, used_);
  std::memcpy(blocks_.back().get() + used_, s.data(), s.size());
  used_ += s.size();
  return ref;
}

}  // namespace kd::dos_detail
