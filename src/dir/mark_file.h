// The mark file list, TMP + "markfile.lst": for host programs that cannot
// see the marks, the host name of each marked entry (in marking order, both
// windows) or of each entry of one window, one a line, LF-ended. Each
// writing replaces the file; failures are not reported.
#pragma once
#include <string>

#include "model/startup_state.h"
#include "model/window.h"
#include "model/window_load.h"

namespace kd {

std::string MarkFilePath(const StartupState& startup);
void WriteMarkedList(const WindowLoad& v);
// Every entry of window w but ".." and the directory's own entry.
void WriteWindowList(const WindowLoad& v, Window w);

}  // namespace kd
