// CHANGE SWITCHES and CHANGE OPTIONS: ten switches toggled from a menu, and
// the sort order, the compare options, the batch header and the copy
// option edited, for the rest of the run.
#pragma once

namespace kd {

struct Filer;

void ChangeSwitches(Filer& f);  // CHANGE SWITCHES
void ChangeOptions(Filer& f);   // CHANGE OPTIONS

}  // namespace kd
