// What the companion and the filer share: a state file holding the 8-byte
// signature (length 7, "*ZORVA*") and the 4724-byte block after it. The
// companion reads only the pending command and the run flag; the filer owns
// the rest of the layout.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/pstr.h"

namespace kd {

constexpr std::size_t kStateBlockBytes = 4724;
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kStateFileBytes = kSignatureBytes + kStateBlockBytes;
constexpr char kSignature[kSignatureBytes] = {7, '*', 'Z', 'O', 'R', 'V', 'A', '*'};
constexpr const char* kResidentVariable = "ZORVA_RESIDENT";

struct HandOver {
  PStr<127> pendingCommand;  // offset 0
  std::uint8_t runFlag;      // offset 128
};
static_assert(offsetof(HandOver, pendingCommand) == 0);
static_assert(offsetof(HandOver, runFlag) == 128);

}  // namespace kd
