// HELP: the key bindings in force, read from the tables KD.DEF left: the
// named internal commands with their two keys, then the external commands
// with key, file mask and title, a page at a time in a popup over the
// other window. A key bound to a command runs it from any page.
#pragma once
#include <cstdint>

namespace kd {

struct Filer;
class CommandKeys;

void Help(Filer& f, CommandKeys& keys);  // HELP; a bound key runs through keys

}  // namespace kd
