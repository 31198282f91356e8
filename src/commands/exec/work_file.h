// The work file, TMP + "!zorva!.$$$": a command that got its name through
// "$@" writes names into it, one a line, and the filer marks those entries
// of the current window once it is back, then deletes the file.
#pragma once
#include <string>

namespace kd {

struct MarkList;
struct StartupState;
struct WindowDisplay;

std::string WorkFilePath(const StartupState& startup);
// Marks the entries of the current window that the work file names, draws
// the window's list again and removes the file.
void ReadWorkFile(const WindowDisplay& v, MarkList& marks, const StartupState& startup);

}  // namespace kd
