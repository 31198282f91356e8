#include "r/options.h"

#include <cstdio>
#include <cstring>

namespace kd {
namespace {

constexpr const char* kUsage = "usage: r [--help] [--cd-file FILE] [PROGRAM [ARGS...]]\n";

}  // namespace

void usage() { std::fputs(kUsage, stderr); }

void help() {
  std::fputs(kUsage, stdout);
  std::fputs("\n"
             "r, the resident companion of the filer: keeps the filer's state between\n"
             "its runs, runs the command lines the filer hands over through your shell\n"
             "on the normal screen, and starts the filer again in the directory the\n"
             "command left, with the same windows. It ends with the filer's exit code.\n"
             "\n"
             "PROGRAM [ARGS...]  the filer and its arguments; default: the kd beside r\n"
             "--cd-file FILE     write the directory the filer quit in to FILE (for\n"
             "                   the shell functions, which change to it)\n"
             "--help             this text\n",
             stdout);
}

std::optional<Options> parseArguments(int argc, char** argv) {
  Options o;
  int i = 1;
  for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help")
      o.help = true;
    else if (arg == "--cd-file" && i + 1 < argc)
      o.cdFile = argv[++i];
    else if (arg.rfind("--cd-file=", 0) == 0)
      o.cdFile = arg.substr(10);
    else
      return std::nullopt;
  }
  for (; i < argc; ++i) o.program.push_back(argv[i]);
  return o;
}

}  // namespace kd
