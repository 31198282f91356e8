// kd and kdj: build the terminal machine and run the filer on it.
#include <string>
#include <vector>

#include "core/startup.h"

int main(int, char**) { return 0; }
