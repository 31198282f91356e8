/*
 * Breaks one field at a time in otherwise default tables and expects the shape check to refuse
 * each, once untouched defaults have passed. The backslash rule for start directories is tested
 * apart, as it concerns the text and not its length.
 */
#include "config/tables_check.h"

#include <gtest/gtest.h>

#include <functional>

namespace kd {
namespace {

TEST(TablesCheck, DefaultTablesHold) { EXPECT_TRUE(TablesHoldTheirShape(ConfigTables{})); }

// A length byte past the capacity in any text of any table is caught,
// though size() would report it clamped.
TEST(TablesCheck, ALengthBytePastTheCapacityFails) {
  // Each entry sets len alone, so the last one fails on its length before the check asks for the
  // path's last character.
  const std::function<void(ConfigTables&)> plants[] = {
      [](ConfigTables& t) { t.externalCommand(1).mask.len = 5; },
      [](ConfigTables& t) { t.externalCommand(99).command.len = 129; },
      [](ConfigTables& t) { t.externalCommand(7).title.len = 21; },
      [](ConfigTables& t) { t.association(32).mask.len = 200; },
      [](ConfigTables& t) { t.association(1).command.len = 255; },
      [](ConfigTables& t) { t.directoryShortcut(16).path.len = 80; },
      [](ConfigTables& t) { t.directoryShortcut(1).title.len = 33; },
      [](ConfigTables& t) { t.maskShortcut(3).mask.len = 13; },
      [](ConfigTables& t) { t.startDirectory(kWindow2).path.len = 80; },
  };
  for (const auto& plant : plants) {
    // Fresh tables for each plant, so no earlier broken field can cause the failure.
    ConfigTables tables;
    plant(tables);
    EXPECT_FALSE(TablesHoldTheirShape(tables));
  }
}

TEST(TablesCheck, AStartDirectoryEndsInABackslash) {
  ConfigTables tables;
  tables.startDirectory(kWindow1).path = "C:\\DOS\\";
  EXPECT_TRUE(TablesHoldTheirShape(tables));
  tables.startDirectory(kWindow1).path = "C:\\DOS";
  EXPECT_FALSE(TablesHoldTheirShape(tables));
}

}  // namespace
}  // namespace kd
