// VIEW FILE: the file under the cursor as text, full screen width, under a
// path line and a column ruler, scrolled line by line while it is still
// being read.
#pragma once

namespace kd {

struct Filer;
class CommandKeys;

// While the switch lets the viewer pass keys on, a key bound to an
// external command runs it through keys and ends the viewer.
void ViewFile(Filer& f, CommandKeys& keys);

}  // namespace kd
