// The real-mode address space: one megabyte of bytes addressed by segment
// and offset. Conventional memory (the DOS arena), the EMS page frame and
// the text buffer all live here, so far pointers work as on the machine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kd {

struct FarPtr {
  std::uint16_t seg = 0;
  std::uint16_t off = 0;
  std::uint32_t linear() const { return (std::uint32_t(seg) << 4) + off; }
  bool null() const { return seg == 0 && off == 0; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

class Memory {
 public:
  static constexpr std::size_t kSize = 0x110000;          // 1 MiB and the HMA
  static constexpr std::uint16_t kFrameSegment = 0xE000;  // EMS page frame
  static constexpr std::uint16_t kConventionalEnd = 0xA000;

  Memory();
  ~Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  std::uint8_t* at(FarPtr p) { return base_ + p.linear(); }
  std::uint8_t* at(std::uint16_t seg, std::uint16_t off = 0) { return at(FarPtr{seg, off}); }
  std::uint8_t* base() { return base_; }

 private:
  std::uint8_t* base_;  // mmap'd, so the EMS frame can be remapped page by page
};

}  // namespace kd
