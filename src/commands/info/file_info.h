// FILE INFO. and the automatic file information after each key: the
// disk's figures, then the entry under the cursor (its full host path,
// attributes, time and size) or the marked entries with their total size.
#pragma once

#include <string_view>

#include "machine/dos/dos.h"

namespace kd {

struct Console;
struct Filer;
struct WindowDisplay;

// The path of the entry under the cursor (file: its DOS path) as the user
// reads it, by its host names when longNames, cut between two characters
// to `room` cells.
Dos::Readable CursorPathText(Dos& dos, const Console& screen, bool longNames, std::string_view file,
                             int room);

// The routine of both, in the message area of v's console; only the
// command measures the trees of directories, the display after each key
// counts them. The area stays taken while the automatic display is off.
void ShowFileInfo(const WindowDisplay& v, bool measureTrees);
void FileInfo(Filer& f);

}  // namespace kd
