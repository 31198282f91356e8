// The work file, TMP + "!zorva!.$$$": a command that got its name through
// "$@" writes names into it, one a line, and the filer marks those entries
// of the current window once it is back, then deletes the file.
#pragma once
#include <string>

namespace kd {

struct Filer;
struct StartupState;

std::string WorkFilePath(const StartupState& startup);
void ReadWorkFile(Filer& f);

}  // namespace kd
