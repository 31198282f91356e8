// MAKE DIR.: a directory, named by the user, in the current window's directory.
#pragma once

namespace kd {

struct Filer;

void MakeDir(Filer& f);

}  // namespace kd
