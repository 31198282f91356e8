// Random bytes as KD.DEF: the reader must finish on every input, whatever
// it makes of it, and leave every table field within its capacity.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/kddef_reader.h"
#include "config/tables_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kd;
  // The hooks answer as a machine would: paths of any length, and a value
  // for one variable, so records 3 and 6 go through every branch.
  ConfigHooks hooks;
  hooks.expandPath = [](std::string_view p) { return "C:\\" + DosText(p); };
  hooks.getEnv = [](std::string_view name) { return name == "HOME" ? DosText("/home/fuzz") : DosText(); };
  hooks.hostToDos = [](std::string_view host) { return "H:" + DosText(host); };
  hooks.doubleByte = size > 0 && (data[0] & 1);
  Settings settings;
  ConfigTables tables;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ParseConfiguration(bytes, settings, tables, hooks);
  if (!TablesHoldTheirShape(tables)) __builtin_trap();
  return 0;
}
