// r's command line: r [--help] [--version] [--cd-file FILE] [--] [PROGRAM [ARGS...]]
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kd {

struct Options {
  std::string cdFile;
  std::vector<std::string> program;  // PROGRAM and its arguments
};

// The options, or nothing when r ends here with code: 0 after --help or
// --version (said on standard output), 2 on an option it does not know or
// one without its value (said in one line, with the usage, on stderr).
std::optional<Options> parseArguments(int argc, char** argv, int& code);

}  // namespace kd
