// VIEW FILE: the file under the cursor as text, full screen width, under a
// path line and a column ruler, scrolled line by line while it is still
// being read.
#pragma once

namespace kd {

struct Filer;

void ViewFile(Filer& f);

}  // namespace kd
