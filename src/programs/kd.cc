// kd, and r: one program under two names. Named r (the file itself, not a
// link to it) it is the companion, which runs the filer it holds in a child
// of its own when the kd beside it is this very program: the child starts
// from r's pages, with no second program to load, relocate and set up
// before the first frame.
#include <string>

#include "app/filer_main.h"
#include "machine/resident/host_paths.h"
#include "r/companion_main.h"

int main(int argc, char** argv) {
  if (kd::fileName(kd::ownPath()) == "r") return kd::companionMain(argc, argv, kd::FilerMain);
  return kd::FilerMain(argc, argv);
}
