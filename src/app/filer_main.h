// The filer's program on the real terminal, from its command line to its
// exit code: kd's and kdj's main, and what r runs in a child of its own.
#pragma once

namespace kd {

int FilerMain(int argc, char** argv);

}  // namespace kd
