// The signals r takes: SIGTERM and SIGHUP sent to r go on to the child it
// waits for; the terminal's interrupt keys are the child's alone.
#pragma once
#include <signal.h>

namespace kd {

// The child r waits for. A signal handler can reach nothing else, hence
// the statics.
extern volatile sig_atomic_t gChild;
extern volatile sig_atomic_t gChildIsGroup;  // gChild leads a process group of its own (a command)
extern volatile sig_atomic_t gTerminated;    // the signal that asked r to end

// The signals r ignores or catches, which a child gets at their defaults.
constexpr int kChildSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGTSTP,
                                 SIGTTOU, SIGUSR1, SIGUSR2, SIGALRM};

// A signal to the child r waits for: to the whole group of a command.
void signalChild(int sig);

void installSignals();
void resetChildSignals();  // in a child, before it runs its program
// A stop of the job reaches the child too; r follows it only once the child
// has stopped (see waitForChild), so the child can give the terminal back
// first. A stop sent to r alone is passed on to the child.
void ignoreStop(int);

}  // namespace kd
