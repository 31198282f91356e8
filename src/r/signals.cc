#include "r/signals.h"

#include <initializer_list>

namespace kd {

volatile sig_atomic_t gChild = 0;
volatile sig_atomic_t gChildIsGroup = 0;
volatile sig_atomic_t gTerminated = 0;

void signalChild(int sig) {
  if (gChild > 0) kill(gChildIsGroup ? -gChild : gChild, sig);
}

namespace {

void forwardSignal(int sig) {
  gTerminated = sig;
  signalChild(sig);
}

}  // namespace

// A stop sent to r alone goes on to the child, which gives the terminal
// back and stops; r then follows it (see waitForChild).
void ignoreStop(int) { signalChild(SIGTSTP); }

void resetChildSignals() {
  for (int sig : kChildSignals) signal(sig, SIG_DFL);
}

void installSignals() {
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = forwardSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM}) sigaction(sig, &sa, nullptr);
  signal(SIGTSTP, ignoreStop);
  signal(SIGTTOU, SIG_IGN);  // r hands the terminal to commands and takes it back
}

}  // namespace kd
