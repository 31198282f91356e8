#include "r/signals.h"

namespace kd {

volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gTerminated = 0;

namespace {

void forwardSignal(int sig) {
  gTerminated = sig;
  if (gChild > 0) kill(gChild, sig);
}

}  // namespace

// A stop sent to r alone goes on to the child, which gives the terminal
// back and stops; r then follows it (see waitForChild).
void ignoreStop(int) {
  if (gChild > 0) kill(gChild, SIGTSTP);
}

void resetChildSignals() {
  for (int sig : kChildSignals) signal(sig, SIG_DFL);
}

void installSignals() {
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = forwardSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  signal(SIGTSTP, ignoreStop);
}

}  // namespace kd
