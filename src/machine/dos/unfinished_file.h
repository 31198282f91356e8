// The file a copy is writing under a name of its own (its work file): an
// ending of the process before the copy is done removes it, at exit and in
// the handlers of the signals that end the process, so that nothing half
// written stays behind. The handlers only call async-signal-safe functions.
#pragma once
#include <string_view>

namespace kd {

void setUnfinishedFile(std::string_view hostPath);
void clearUnfinishedFile();
// Async-signal-safe.
void removeUnfinishedFile();
// Handlers for the signals that end the process and that no other part
// catches (the terminal catches its own): each removes the unfinished file
// and ends the process as the signal would have. A signal that is ignored
// stays ignored. Once a process.
void catchEndingSignals();

}  // namespace kd
