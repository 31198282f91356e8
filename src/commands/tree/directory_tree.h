// Choosing a directory of a drive from a drawn tree: the drive is asked
// for, scanned from its root (hidden and system directories left out,
// links not followed) and shown in the popup over the other window.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "base/pstr.h"
#include "model/dos_memory.h"
#include "model/screen_buffers.h"
#include "model/window.h"

namespace kd {

constexpr int kMaxTreeNodes = 800;

// The node paths, one a tree line; path k ends in a backslash.
struct TreePaths {
  std::array<PStr<67>, kMaxTreeNodes + 1> path;
};

// The chosen directory's full path with a trailing backslash, or empty
// when the user gave up (Esc at the drive or in the list). The lines and
// paths live in DOS blocks while the popup over window popupOver is open.
std::string DirectoryTree(const Screens& screens, const DosBlocks& blocks, Window popupOver,
                          std::string_view title, std::string_view preselect);

}  // namespace kd
