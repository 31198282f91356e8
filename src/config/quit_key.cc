#include "config/quit_key.h"

namespace kd {
namespace {

// A binding of QUIT that an earlier row of the table does not take first.
bool Reaches(const ConfigTables& t, const KeyBinding& b) {
  if (!b.bound()) return false;
  for (int row = 0; row < kQuitRow; ++row)
    if (t.command(row).matches(b.mods, b.key)) return false;
  return true;
}

bool BoundElsewhere(const ConfigTables& t, const KeyBinding& b) {
  for (int row = 0; row < kInternalCommands; ++row)
    if (row != kQuitRow && t.command(row).matches(b.mods, b.key)) return true;
  for (int row = 1; row <= kExternalCommands; ++row)
    if (t.externalCommand(row).binding == b) return true;
  return false;
}

}  // namespace

bool GiveQuitAKey(ConfigTables& t) {
  CommandEntry& quit = t.command(kQuitRow);
  if (Reaches(t, quit.first) || Reaches(t, quit.second)) return true;
  if (BoundElsewhere(t, kQuitFallbackKey)) return false;
  (quit.first.bound() ? quit.second : quit.first) = kQuitFallbackKey;
  return true;
}

}  // namespace kd
