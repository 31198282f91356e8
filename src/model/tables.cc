#include "model/tables.h"

#include <string>

namespace kd {

namespace {

// "undefined" followed by spaces to the width of the field.
std::string Undefined(std::size_t width) {
  std::string s = "undefined";
  s.resize(width, ' ');
  return s;
}

}  // namespace

void ConfigTables::setDefaults() {
  commands.fill(CommandEntry{});
  commands[0].first = KeyBinding{0, kEnterKey};
  external.fill(ExternalCommand{});
  Association never;
  never.mask = ".|||";
  associations.fill(never);
  DirectoryShortcut directory;
  directory.title = Undefined(32);
  directories.fill(directory);
  MaskShortcut mask;
  mask.mask = Undefined(12);
  masks.fill(mask);
  startDirectories.fill(StartDirectory{});
}

}  // namespace kd
