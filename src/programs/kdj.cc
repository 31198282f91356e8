// kdj: the filer with the Japanese messages. Its companion is the r beside
// it, which starts it as a program of its own.
#include "app/filer_main.h"

int main(int argc, char** argv) { return kd::FilerMain(argc, argv); }
