#include "dir/load_window.h"

#include "core/filer.h"

namespace kd {

void LoadWindow(Filer&, int, std::string_view) {}
void PlaceCursor(Filer&, int, std::string_view) {}

std::uint16_t ListingSearchAttributes(const Settings& settings) {
  std::uint16_t attrs = 0x3F;
  if (settings.on(sw::HideVolumeLabels)) attrs &= ~attr::Volume;
  if (settings.on(sw::HideHiddenFiles)) attrs &= ~attr::Hidden;
  return attrs;
}

std::int64_t ClusterRounded(std::int64_t size, std::uint32_t clusterBytes) {
  if (clusterBytes == 0 || size <= 0) return size;
  return (size + clusterBytes - 1) / clusterBytes * clusterBytes;
}

}  // namespace kd
