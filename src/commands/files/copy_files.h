// COPY FILES: the marked entries of the current window, or the entry under
// the cursor, into the directory of the other window.
#pragma once

namespace kd {

struct Filer;

void CopyFiles(Filer& f);
// Both windows re-read after a copy or a move, the cursor rule of the copy.
void ReloadAfterCopy(Filer& f);

}  // namespace kd
