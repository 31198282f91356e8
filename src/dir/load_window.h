// Reading a directory into a window: change to it, take the drive figures,
// list the entries that match the window's mask, sort them, put the cursor
// on the requested entry and redraw the window.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/cursor_view.h"
#include "model/settings.h"
#include "model/window.h"
#include "model/window_load.h"

namespace kd {

// The target name that no entry has: it marks a load that is itself the
// retry after a drive error.
constexpr std::string_view kRetryTarget = "||";

// Reads window w (1 or 2) from its Path and Mask. The file-name part of
// fullName (after the last backslash) names the entry the cursor lands on.
// Drive errors are reported in the message area and the window falls back
// to exitPath or lastPath; a directory gone from a working drive gives its
// nearest parent, one that cannot be read leaves the window at lastPath,
// and a directory of more entries than the window holds, each with a line
// in the message area. Leaves the DOS current directory at the window's
// directory when the change worked, and the frame unmapped.
void LoadWindow(const WindowLoad& v, Window w, std::string_view fullName);

// The part of LoadWindow that reads the listing (the marks already
// cleared): the search, its reports and fallbacks, the sort. False when a
// fallback took over, which loaded and drew the window itself.
bool ReadWindowListing(const WindowLoad& v, Window w, std::string_view target);

// Top back to 0, then the cursor onto the first entry named name (not a volume
// label), scrolling so it keeps its screen row when it can; row 2 when
// there is no such entry. Always leaves 0 <= Top and 1 <= CursorRow <=
// the list rows of the window.
void PlaceCursor(const CursorView& v, Window w, std::string_view name);

// The attribute set of every window search (start-up): read-only, hidden,
// system, volume label, directory and archive, less what the settings hide.
std::uint16_t ListingSearchAttributes(const Settings& settings);

// Size raised to a whole number of clusters (any cluster size; 0 leaves it).
std::int64_t ClusterRounded(std::int64_t size, std::uint32_t clusterBytes);

}  // namespace kd
