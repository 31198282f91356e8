// HELP: the key bindings in force, read from the tables KD.DEF left: the
// named internal commands with their two keys, then the external commands
// with key, file mask and title, a page at a time in a popup over the
// other window. A key bound to a command runs it from any page.
#pragma once
#include <cstdint>

namespace kd {

struct Filer;

void Help(Filer& f);  // HELP

}  // namespace kd
