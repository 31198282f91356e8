// Windows that follow the disk: while the filer waits for a key, a window
// whose directory another program changed is read again, with its marks,
// the cursor on its entry (or the next one still there) and its top row
// kept where they can be. The kernel tells the machine of the changes as
// they happen, so a look costs no reading of the disk.
#pragma once
#include "model/settings.h"
#include "model/window.h"
#include "model/window_load.h"

namespace kd {

// The longest idle wait between two looks while the windows follow the
// disk; idle otherwise.
int FollowIdleMilliseconds(const Settings& settings, int idle);

// One look: a window whose directory changed since it was read, and that
// was not read again in the last half second, is read again. True when a
// window was.
bool FollowTheDisk(const WindowLoad& v);

// Window w read again from the disk, its marks, cursor entry and top row
// kept; the marks of the other window stay as they are, and so does the
// DOS current directory.
void RereadWindow(const WindowLoad& v, Window w);

}  // namespace kd
