/*
 * Remembers one path in static storage and unlinks it if the process ends while it is still set.
 * The atexit hook and onEnding share removeUnfinishedFile, whose flag limits removal to one
 * attempt. Setting another path replaces the first.
 */
#include "machine/dos/unfinished_file.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kd {

namespace {

// A signal handler reads these, so they are plain storage.
char unfinished[PATH_MAX + 1];
volatile sig_atomic_t isSet = 0;

void onEnding(int sig) {
  removeUnfinishedFile();
  // The default action must be back before raise, or the signal would only run this handler again.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void setUnfinishedFile(std::string_view hostPath) {
  // Lowered while the buffer changes, so a handler never unlinks a half-copied path.
  isSet = 0;
  if (hostPath.size() > PATH_MAX) return;
  std::memcpy(unfinished, hostPath.data(), hostPath.size());
  unfinished[hostPath.size()] = '\0';
  isSet = 1;
}

void clearUnfinishedFile() { isSet = 0; }

void removeUnfinishedFile() {
  if (!isSet) return;
  isSet = 0;
  unlink(unfinished);
}

void catchEndingSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  std::atexit(removeUnfinishedFile);
  for (int sig : {SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onEnding;
    sigaction(sig, &sa, nullptr);
  }
}

}  // namespace kd
