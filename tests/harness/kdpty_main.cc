// kdpty: runs a program in a pseudo-terminal, types keys and prints the
// screen as libvterm sees it. For trying things by hand.
//
//   kdpty [--size 80x25] [--keys STRING]... [--wait TEXT] [--settle MS]
//         [--timeout MS] [--exit] [--attrs] -- PROGRAM [ARGS...]
//
// Before each --keys string, and at the end, kdpty waits until the screen
// has been quiet for --settle ms (default 300); --wait TEXT first waits for
// TEXT to show. Key strings take \e \r \n \t \\ and \xHH. --exit waits for
// the program to end and exits with its code.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "harness/pty_session.h"

namespace {

using kd::test::PtyOptions;
using kd::test::PtySession;
using kd::test::Screen;

struct Args {
  PtyOptions pty;
  std::vector<std::string> keys;
  std::string waitText;
  int settleMs = 300, timeoutMs = kd::test::kDefaultTimeoutMs;
  bool waitExit = false, attrs = false;
};

int usage() {
  std::fputs("usage: kdpty [--size COLSxROWS] [--keys STRING]... [--wait TEXT] [--settle MS]\n"
             "             [--timeout MS] [--exit] [--attrs] -- PROGRAM [ARGS...]\n",
             stderr);
  return 2;
}

bool parse(int argc, char** argv, Args& a) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &a.pty.columns, &a.pty.rows) != 2) return false;
    } else if (arg == "--keys" && hasValue)
      a.keys.push_back(kd::test::unescapeKeys(argv[++i]));
    else if (arg == "--wait" && hasValue)
      a.waitText = argv[++i];
    else if (arg == "--settle" && hasValue)
      a.settleMs = std::atoi(argv[++i]);
    else if (arg == "--timeout" && hasValue)
      a.timeoutMs = std::atoi(argv[++i]);
    else if (arg == "--exit")
      a.waitExit = true;
    else if (arg == "--attrs")
      a.attrs = true;
    else
      return false;
  }
  for (; i < argc; ++i) a.pty.argv.push_back(argv[i]);
  return !a.pty.argv.empty();
}

void printScreen(const Screen& s, bool attrs) {
  for (int r = 0; r < s.rows; ++r) std::printf("%s\n", s.row(r).c_str());
  std::printf("-- cursor %d,%d %s, %s screen\n", s.cursorRow, s.cursorCol,
              s.cursorVisible ? "visible" : "hidden", s.altScreen ? "alternate" : "normal");
  if (!attrs) return;
  for (int r = 0; r < s.rows; ++r) {
    std::printf("%2d:", r);
    for (int c = 0; c < s.columns; ++c) {
      const auto& cell = s.at(r, c);
      std::printf(" %d/%d", cell.fg, cell.bg);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!parse(argc, argv, a)) return usage();
  PtySession session(a.pty);
  if (!a.waitText.empty() && !session.waitForText(a.waitText, a.timeoutMs))
    std::fprintf(stderr, "kdpty: \"%s\" did not show\n", a.waitText.c_str());
  for (const std::string& keys : a.keys) {
    session.waitSettled(a.settleMs, a.timeoutMs);
    session.type(keys);
  }
  session.waitSettled(a.settleMs, a.timeoutMs);
  std::optional<int> code;
  if (a.waitExit) code = session.waitExit(a.timeoutMs);
  printScreen(session.screen(), a.attrs);
  if (code) std::printf("-- exit %d\n", *code);
  return code.value_or(0);
}
