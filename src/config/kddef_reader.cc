#include "config/kddef_reader.h"

#include "core/filer.h"

namespace kd {

ParseResult ParseConfiguration(std::string_view, Settings&, ConfigTables&, const ConfigHooks&) {
  return {};
}

void LoadConfiguration(Filer&) {}

}  // namespace kd
