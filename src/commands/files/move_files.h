// MOVE FILES: the marked entries of the current window, or the entry under
// the cursor, into the other window's directory: renamed where the host
// allows it, else copied and then deleted, only what was copied completely.
#pragma once

namespace kd {

struct Filer;

void MoveFiles(Filer& f);

}  // namespace kd
