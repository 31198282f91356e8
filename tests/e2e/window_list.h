// Reading window 1's list on a 25-row screen of the real filer, and moving
// its cursor bar there, for the end-to-end sessions.
#pragma once
#include <string>
#include <string_view>

#include "harness/pty_session.h"

namespace kd::test {

// Keys as an xterm sends them.
constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kPageDown = "\x1b[6~", kPageUp = "\x1b[5~",
                           kEnter = "\r", kBackspace = "\x7f";

// Rows of the list area, 0-based.
constexpr int kFirstListRow = 6, kLastListRow = 22;

// The list row of window 1 under the cursor bar (-1: none shown).
inline int cursorBarRow(const Screen& s) {
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (s.at(r, 2).bg != kDefaultColor && s.at(r, 2).bg != 0) return r;
  return -1;
}

// The list row of window 1 that shows name (-1: not on the screen).
inline int rowOf(const Screen& s, std::string_view name) {
  for (int r = kFirstListRow; r <= kLastListRow; ++r)
    if (s.row(r).substr(0, 40).find(name) != std::string::npos) return r;
  return -1;
}

// Moves window 1's cursor bar onto the entry name shown on the screen, one
// key at a time, each time waiting for the bar to move.
inline bool moveCursorTo(PtySession& s, std::string_view name) {
  for (int step = 0; step < 40; ++step) {
    Screen now = s.screen();
    int bar = cursorBarRow(now), target = rowOf(now, name);
    if (bar < 0 || target < 0) return false;
    if (bar == target) return true;
    s.type(target > bar ? kDown : kUp);
    if (!s.waitFor([bar](const Screen& sc) { return cursorBarRow(sc) != bar; })) return false;
  }
  return false;
}

}  // namespace kd::test
