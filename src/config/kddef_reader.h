// The KD.DEF reader: finds the file, reads at most 32768 bytes of it and
// applies its records 0 to 9 to the settings and the configuration tables.
// The parse itself is a pure function over bytes, so tests and the fuzzer
// drive it without a machine.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

#include "config/settings.h"
#include "config/tables.h"
#include "machine/types.h"

namespace kd {

struct Filer;

constexpr std::size_t kMaxConfigBytes = 32768;

// What the parser asks of its surroundings. Either may be left empty:
// without expandPath a path is taken as written; without getEnv every
// variable is unset.
struct ConfigHooks {
  std::function<DosText(std::string_view path)> expandPath;  // the fully expanded form
  std::function<DosText(std::string_view name)> getEnv;
};

struct ParseResult {
  bool ok = true;
  int errorLine = 0;            // 1-based line of the wrong record
  std::size_t errorOffset = 0;  // its byte offset
};

// Applies every record of `bytes` (all of them: the 32768-byte cut is the
// file reader's) to `settings` and `tables`, which hold their defaults or
// what an earlier file gave. Stops at "//". A line ends at CR LF, a lone CR
// or a lone LF. On a wrong record the tables keep what came before it.
ParseResult ParseConfiguration(std::string_view bytes, Settings& settings,
                               ConfigTables& tables, const ConfigHooks& hooks = {});

// Locates KD.DEF (KDDEF, else the program's directory, else the exit
// path), reads and parses it into f.settings and f.tables.
// Throws FilerExit{3} when the file is missing or cannot be opened,
// FilerExit{2} on a wrong record, FilerExit{5} when there is no memory
// for the buffer.
void LoadConfiguration(Filer& f);

}  // namespace kd
