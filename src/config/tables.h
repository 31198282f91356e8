// The configuration tables that KD.DEF fills: internal command bindings,
// external commands, extension associations, directory and mask lists,
// start directories.
#pragma once

namespace kd {

struct ConfigTables {
  // Filled in by the configuration module.
};

}  // namespace kd
