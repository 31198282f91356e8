// The terminal's title: the program and the current window's host path
// while the filer waits for a key, the percentage done while a long file
// operation runs. The machine sends it only where the terminal has a
// title, and gives the one it had back at the end.
#pragma once

namespace kd {

struct Filer;

void TitleForWindows(Filer& f);
void TitleForOperation(Filer& f, int percent);

}  // namespace kd
