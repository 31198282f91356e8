// What one key press does: the six movement codes, the 38 internal
// commands, then the 99 external commands of KD.DEF.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/filer.h"
#include "model/tables.h"

namespace kd {

using CommandHandler = void (*)(Filer&);

struct InternalCommand {
  const char* name;  // English table name; shown through TranslatedCommandName()
  CommandHandler handler;
};

// Rows 0 to 37 of the internal command table.
const InternalCommand& InternalCommandRow(int row);
std::string_view CommandName(int row);  // the name as the user sees it

// Called once per key by the main loop, and again from inside the marking
// commands with 05h or 18h; re-entrant. key is upper-cased. A key whose
// code is FFh (no code in KEYTABLE) matches no binding, not even the
// unbound ones, so it only beeps.
void DispatchKey(Filer& f, std::uint8_t key, std::uint8_t mods);
// Gives the filer the command-key dispatch and the command names that the
// viewer and the help use.
void InstallCommandKeys(Filer& f);

}  // namespace kd
