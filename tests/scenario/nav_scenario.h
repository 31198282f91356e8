// The scenario set-up of the navigation tests: the bindings of the
// navigation commands, a jump list, and helpers to put the cursor on an
// entry by name (listings come in host directory order unless sorted).
#pragma once
#include <string>
#include <string_view>

#include "scenario/scenario.h"

namespace kd::nav_test {

inline constexpr std::string_view kNavKdDef = "; navigation bindings\r\n"
                                              "001 Q\r\n"     // QUIT
                                              "008 W\r\n"     // ROOT DIR.
                                              "009 E\r\n"     // SET EXIT-PATH
                                              "010 J\r\n"     // JUMP TO EXIT-PATH
                                              "011 L\r\n"     // CHANGE DRIVE
                                              "013 [BS]\r\n"  // PARENT DIR.
                                              "014 K\r\n"     // CHOICE DIR.
                                              "301 A C:\\A\\B Alpha\r\n"
                                              "302 G C:\\GONE Gone\r\n"
                                              "303 R C:\\ Root\r\n"
                                              "316 S C:\\A\\ Sixteen\r\n"
                                              "812 -\r\n"
                                              "813 -\r\n"  // no beep when the filer comes back
                                              "819 -\r\n";

class NavScenario : public scenario::Scenario {
 protected:
  NavScenario() {
    writeKdDef(kNavKdDef);
    makeDir("c/A/B/DEEPER");
    makeDir("c/A/DOCS");
    makeFile("c/A/README.TXT", "read me");
    makeFile("c/A/B/NOTE.TXT", "note");
  }

  // Index of the entry named name in window w (0: none).
  int indexOf(Window w, std::string_view name) {
    for (int k = 1; k <= listing(w).count; ++k)
      if (entryName(w, k) == name) return k;
    return 0;
  }
  std::string underCursor(Window w) { return entryName(w, top(w) + cursorRow(w)); }
  // Keys that move window 1's cursor from where the last run left it to
  // the entry named name (the next run resumes there).
  void typeMoveTo(std::string_view name) {
    int from = top(kWindow1) + cursorRow(kWindow1), to = indexOf(kWindow1, name);
    ASSERT_NE(to, 0) << name;
    for (; from < to; ++from) type(key(scan::Down));
    for (; from > to; --from) type(key(scan::Up));
  }
  std::string mask(Window w) { return state().win(w).mask.str(); }
};

}  // namespace kd::nav_test
