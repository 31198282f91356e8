// The path forms of base bound to the machine: the drives' current
// directories come from DOS, and double-byte text from its code page.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/path.h"
#include "machine/dos/dos.h"

namespace kd {

// The drive's current directory with its leading "\" and without the drive
// (drive 0 = A); an error gives an empty text.
std::string DriveCurrentDir(const Dos& dos, std::uint8_t drive);

std::string ExpandPath(const Dos& dos, std::string_view path, bool doubleByte);

}  // namespace kd
