// r's program, from its command line to its exit code. The filer linked
// into the same program (null: none) runs in a child of r, without a
// program of its own to load and start, when the program r is to run is
// this very one beside it.
#pragma once

namespace kd {

using BuiltInFiler = int (*)(int argc, char** argv);

int companionMain(int argc, char** argv, BuiltInFiler filer);

}  // namespace kd
