#include "machine/term/terminfo.h"

#include <curses.h>
#include <initializer_list>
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

// Without Ss all three built-in cursor strings stay. The parameter picks the shape: 1 is the
// block, 3 the underline.
void cursorShapes(TerminfoStrings& t) {
  char* ss = tigetstr(const_cast<char*>("Ss"));
  if (ss && ss != reinterpret_cast<char*>(-1)) {
    t.blockCursor = tiparm(ss, 1);
    t.underlineCursor = tiparm(ss, 3);
    capability("Se", t.defaultCursor);
  }
}

bool startsWithAny(const std::string& term, std::initializer_list<const char*> families) {
  for (const char* f : families)
    if (term.rfind(f, 0) == 0) return true;
  return false;
}

}  // namespace

TerminfoStrings TerminfoStrings::load(const std::string& term, int fd) {
  TerminfoStrings t = builtIn(terminalFlavorFor(term));
  // Terminfo rarely says so: the families whose terminals all take OSC 2,
  // and of those the ones that keep a stack of titles.
  t.title = startsWithAny(term, {"xterm", "rxvt", "urxvt", "screen", "tmux", "alacritty", "foot", "st-",
                                 "gnome", "konsole", "vte", "putty", "wezterm", "mlterm", "iterm"}) ||
            term == "st";
  t.titleStack = startsWithAny(term, {"xterm", "foot", "alacritty", "wezterm"});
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
  // A status line that takes the title, or tmux's extended "TS".
  std::string tsl;
  if ((tigetflag(const_cast<char*>("hs")) > 0 && capability("tsl", tsl)) || capability("TS", tsl))
    t.title = true;
  del_curterm(cur_term);  // nothing of the library's state stays behind
  return t;
}

}  // namespace kd
