// The settings record: 32 numbers (lines 700-731), 32 switches (800-831)
// and 4 option strings (900-903). Filled with defaults, then from KD.DEF.
#pragma once
#include <cstdint>

#include "base/pstr.h"

namespace kd {

struct Settings {
  // Filled in by the settings module: named accessors over these arrays.
  std::uint16_t numbers[32] = {};
  std::uint8_t switches[32] = {};
  PStr<79> options[4];
};

}  // namespace kd
