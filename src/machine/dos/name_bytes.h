// The bytes of a directory's names, in blocks that stay put while a
// listing lives and are shared by its copies. A name is found by four
// bytes, its block and its place in it, where a pointer would take eight:
// a directory of 100,000 names holds as many.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kd::dos_detail {

// Where a name's bytes start: 16 bits of block and 16 of offset, in four
// single bytes so that what holds it needs no alignment.
class NameRef {
 public:
  NameRef() = default;
  NameRef(std::size_t block, std::size_t offset) {
    std::uint32_t v = std::uint32_t(block) << 16 | std::uint32_t(offset);
    for (int k = 0; k < 4; ++k) b_[k] = std::uint8_t(v >> (8 * k));
  }
  std::size_t block() const { return std::size_t(b_[2]) | std::size_t(b_[3]) << 8; }
  std::size_t offset() const { return std::size_t(b_[0]) | std::size_t(b_[1]) << 8; }

 private:
  std::uint8_t b_[4] = {};
};
static_assert(sizeof(NameRef) == 4 && alignof(NameRef) == 1);

class NameBytes {
 public:
  static constexpr std::size_t kBlock = std::size_t(1) << 16;   // what an offset reaches
  static constexpr std::size_t kBlocks = std::size_t(1) << 16;  // what a block number reaches
  // Copies s (at most a block) in after the bytes kept so far. None when
  // every block is taken: some 4 GiB of names.
  std::optional<NameRef> keep(std::string_view s);
  std::string_view at(NameRef ref, std::size_t size) const {
    return {blocks_[ref.block()].get() + ref.offset(), size};
  }

 private:
  std::vector<std::shared_ptr<char[]>> blocks_;
  std::size_t used_ = 0, size_ = 0;  // of the last block
};

}  // namespace kd::dos_detail
