// COPY FILES: the marked entries of the current window, or the entry under
// the cursor, into the directory of the other window.
#pragma once

namespace kd {

struct Filer;

void CopyFiles(Filer& f);

}  // namespace kd
