/*
 * Turns r's command line into an Options value, or answers it here and returns nothing.
 * getopt_long walks the options up to PROGRAM: --cd-file is stored and the walk goes on, while any
 * other option prints its text and ends the parse with the exit status in code. When options are
 * returned, code is left untouched.
 */
#include "r/options.h"

#include <cstdio>
#include <getopt.h>

namespace kd {
namespace {

constexpr const char* kUsage = "r [--help] [--version] [--cd-file FILE] [--] [PROGRAM [ARGS...]]";

void help() {
  std::printf("usage: %s\n", kUsage);
  std::fputs("\n"
             "r, the resident companion of the filer: keeps the filer's state between\n"
             "its runs, runs the command lines the filer hands over through your shell\n"
             "on the normal screen, and starts the filer again in the directory the\n"
             "command left, with the same windows. It ends with the filer's exit code.\n"
             "\n"
             "PROGRAM [ARGS...]  the filer and its arguments; default: the kd beside r,\n"
             "                   else kd on PATH (kd or kdj without a path: the one\n"
             "                   beside r, else on PATH). Options end at PROGRAM.\n"
             "--cd-file FILE     write the directory the filer quit in to FILE (for\n"
             "                   the shell functions, which change to it)\n"
             "--help             this text\n"
             "--version          the program and its version\n",
             stdout);
}

void version() {
  std::printf("r %s\nthe companion of kd and kdj, the Zorva's Filer for POSIX terminals\n", KD_VERSION);
}

}  // namespace

std::optional<Options> parseArguments(int argc, char** argv, int& code) {
  static const option kLong[] = {{"help", no_argument, nullptr, 'h'},
                                 {"version", no_argument, nullptr, 'V'},
                                 {"cd-file", required_argument, nullptr, 'c'},
                                 {nullptr, 0, nullptr, 0}};
  Options o;
  opterr = 0;  // the message is r's own
  // "+": the options end at PROGRAM, whose own options are its arguments.
  for (int c; (c = getopt_long(argc, argv, "+hV", kLong, nullptr)) != -1;) {
    if (c == 'c') {
      // A repeated --cd-file replaces the earlier one, so the last FILE counts.
      o.cdFile = optarg;
      continue;
    }
    // The first such option decides: --help before an unknown option still gives 0.
    code = 0;
    if (c == 'h') {
      help();
    } else if (c == 'V') {
      version();
    } else {
      // An unknown long option leaves optopt 0, so the word just passed is named; for a short one
      // optopt holds the letter, as optind may still stand at a cluster such as -xh.
      std::string bad =
          optopt && optopt != 'c' ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
      const char* what = optopt == 'c' ? "needs a FILE" : "is not known";
      std::fprintf(stderr, "r: option '%s' %s (usage: %s)\n", bad.c_str(), what, kUsage);
      code = 2;
    }
    return std::nullopt;
  }
  // With "r --cd-file f kd -x" optind is 3, so program becomes kd and -x; without PROGRAM it stays
  // empty.
  for (int i = optind; i < argc; ++i) o.program.push_back(argv[i]);
  return o;
}

}  // namespace kd
