#include "config/tables_check.h"

namespace kd {
namespace {

// The length byte itself: size() is clamped to the capacity, so it would
// hide a length that a store got wrong.
template <std::size_t N>
bool Fits(const PStr<N>& s) {
  return s.len <= N;
}

}  // namespace

bool TablesHoldTheirShape(const ConfigTables& t) {
  for (const ExternalCommand& e : t.external)
    if (!Fits(e.mask) || !Fits(e.command) || !Fits(e.title)) return false;
  for (const Association& a : t.associations)
    if (!Fits(a.mask) || !Fits(a.command)) return false;
  for (const DirectoryShortcut& d : t.directories)
    if (!Fits(d.path) || !Fits(d.title)) return false;
  for (const MaskShortcut& m : t.masks)
    if (!Fits(m.mask)) return false;
  for (const StartDirectory& s : t.startDirectories)
    if (!Fits(s.path) || (!s.path.empty() && s.path.back() != '\\')) return false;
  return true;
}

}  // namespace kd
