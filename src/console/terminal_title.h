// The terminal's title: the program and the current window's host path
// while the filer waits for a key, the percentage done while a long file
// operation runs. The machine sends it only where the terminal has a
// title, and gives the one it had back at the end.
#pragma once

namespace kd {

struct Machine;
struct StateBlock;

void TitleForWindows(Machine& machine, const StateBlock& state);  // the current window's path
void TitleForOperation(Machine& machine, int percent);

}  // namespace kd
