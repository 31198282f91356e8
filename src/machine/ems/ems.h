// A LIM expanded-memory manager: 16 KiB logical pages mapped for real into
// the 64 KiB page frame of the address space. Calls return the AH status.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "machine/memory/memory.h"

namespace kd {

namespace ems_status {
constexpr std::uint8_t Ok = 0x00, Internal = 0x80, InvalidHandle = 0x83, NoHandles = 0x85,
                       NotEnoughPages = 0x87, NoFreePages = 0x88, ZeroPages = 0x89, LogicalPageRange = 0x8A,
                       PhysicalPageRange = 0x8B, DuplicateName = 0xA1;
}

struct EmsMapPair {
  std::uint16_t logical;  // FFFFh unmaps
  std::uint16_t segment;  // frame segment + 400h x physical page
};

// ZORVA_EMS: the number of 16 KiB pages (0 or unset: no EMS). A value
// that is not a whole number up to 2048 gives 0 and a line in error.
unsigned emsPagesFromEnvironment(std::string* error = nullptr);

class Ems {
 public:
  static constexpr std::uint16_t kPageBytes = 16384;
  Ems(Memory& memory, unsigned pages);  // 0 pages: no EMS driver
  ~Ems();

  bool present() const;                                                                // "EMMXXXX0"
  std::uint8_t pageFrame(std::uint16_t& segment) const;                                // 41h
  std::uint8_t pageCounts(std::uint16_t& free, std::uint16_t& total) const;            // 42h
  std::uint8_t allocate(std::uint16_t pages, std::uint16_t& handle);                   // 43h
  std::uint8_t release(std::uint16_t handle);                                          // 45h
  std::uint8_t mapMultiple(std::uint16_t handle, const EmsMapPair* pairs, int count);  // 5001h
  std::uint8_t setName(std::uint16_t handle, const char name[8]);                      // 5301h
  std::uint8_t handleName(std::uint16_t handle, char name[8]) const;                   // 5300h

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kd
