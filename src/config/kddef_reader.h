// The KD.DEF reader: finds the file, reads at most 32768 bytes of it and
// applies its records 0 to 9 to the settings and the configuration tables.
// The parse itself is a pure function over bytes, so tests and the fuzzer
// drive it without a machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/types.h"
#include "model/configuration_load.h"
#include "model/settings.h"
#include "model/tables.h"

namespace kd {

constexpr std::size_t kMaxConfigBytes = 32768;

// What the parser asks of its surroundings. Any of them may be left empty:
// without expandPath a path is taken as written; without getEnv every
// variable is unset; without hostToDos a host path is taken as written.
struct ConfigHooks {
  std::function<DosText(std::string_view path)> expandPath;  // the fully expanded form
  std::function<DosText(std::string_view name)> getEnv;
  // A host path ("/home/ann") as a DOS path; empty when it has none.
  std::function<DosText(std::string_view hostPath)> hostToDos;
  bool doubleByte = false;  // Shift-JIS text: upper-casing skips second bytes
};

struct ParseResult {
  bool ok = true;
  int errorLine = 0;           // 1-based line of the wrong record
  std::string_view errorText;  // that line, without its line end
};

// Applies every record of `bytes` (all of them: the 32768-byte cut is the
// file reader's) to `settings` and `tables`, which hold their defaults or
// what an earlier file gave. Stops at "//". A line ends at CR LF, a lone LF
// or a lone CR. On a wrong record the tables keep what came before it.
ParseResult ParseConfiguration(std::string_view bytes, Settings& settings, ConfigTables& tables,
                               const ConfigHooks& hooks = {});

// Locates KD.DEF (KDDEF when set, else the places of KdDefPlacesFor),
// reads and parses it into the settings and the tables of the view.
// Throws FilerExit with exit_code::ConfigMissing when the file is missing
// or cannot be opened (with a line naming where it was looked for),
// ConfigWrong on a wrong record, NoMemory when there is no memory for the
// buffer.
void LoadConfiguration(const ConfigurationLoad& c);

// Where LoadConfiguration looks: the DOS path of the file; empty when KDDEF
// is unset and no place holds one.
DosText ConfigurationPath(const ConfigurationLoad& c);

}  // namespace kd
