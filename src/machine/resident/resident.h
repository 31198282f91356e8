// The filer's side of the companion: find the state file named in
// ZORVA_RESIDENT, check its signature, and map the block shared, so every
// field written is in the companion's file at once.
#pragma once
#include <cstdint>
#include <string>

#include "machine/resident/handover.h"

namespace kd {

class Resident {
 public:
  Resident() = default;
  ~Resident();
  Resident(const Resident&) = delete;
  Resident& operator=(const Resident&) = delete;

  // False when the companion is missing: no variable, no file, a short or
  // foreign file, a wrong signature.
  bool attach();
  bool attachFile(const std::string& path);
  bool attached() const { return block_ != nullptr; }
  std::uint8_t* block() { return block_; }  // kStateBlockBytes bytes

 private:
  void* mapping_ = nullptr;
  std::uint8_t* block_ = nullptr;
};

// The companion's side: create a fresh state file (signature, then the block
// with PendingCommand "*ZORVA*"), mode 0600, at a private path.
bool createStateFile(const std::string& path);

}  // namespace kd
