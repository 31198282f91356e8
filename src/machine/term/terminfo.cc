#include "machine/term/terminfo.h"

#include <curses.h>
#include <term.h>

namespace kd {
namespace {

// tigetstr answers 0 (absent) or -1 (not a string capability) for "none".
bool capability(const char* name, std::string& into) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return false;
  into = s;
  return true;
}

void cursorShapes(TerminfoStrings& t) {
  char* ss = tigetstr(const_cast<char*>("Ss"));
  if (ss && ss != reinterpret_cast<char*>(-1)) {
    t.blockCursor = tiparm(ss, 1);
    t.underlineCursor = tiparm(ss, 3);
    capability("Se", t.defaultCursor);
  }
}

}  // namespace

TerminfoStrings TerminfoStrings::load(const std::string& term, int fd) {
  TerminfoStrings t = builtIn(terminalFlavorFor(term));
  int err = 0;
  if (term.empty() || setupterm(const_cast<char*>(term.c_str()), fd, &err) != OK) return t;
  t.known = true;
  std::string cup;
  t.cursorAddressing = capability("cup", cup);
  int colours = tigetnum(const_cast<char*>("colors"));  // -1 absent, -2 not a number
  t.colours = colours > 0 ? colours : 0;
  capability("smcup", t.enterAltScreen);
  capability("rmcup", t.leaveAltScreen);
  capability("civis", t.hideCursor);
  capability("cnorm", t.showCursor);
  if (!capability("smkx", t.keypadOn) || !capability("rmkx", t.keypadOff)) t.keypadOn = t.keypadOff = "";
  cursorShapes(t);
  del_curterm(cur_term);  // nothing of the library's state stays behind
  return t;
}

}  // namespace kd
