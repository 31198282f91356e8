// r's command line: r [--help] [--cd-file FILE] [PROGRAM [ARGS...]]
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kd {

struct Options {
  bool help = false;
  std::string cdFile;
  std::vector<std::string> program;  // PROGRAM and its arguments
};

std::optional<Options> parseArguments(int argc, char** argv);
void usage();  // the usage line, on stderr
void help();   // what r is for, on stdout

}  // namespace kd
