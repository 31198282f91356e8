// The scenario set-up of the external command tests: a working directory
// C:\W\ with a few files, window 2 on D:\B\, one external command on the
// key Y, and helpers that read what the command left behind: the line
// handed to the companion, the batch file, the mark file list.
#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scenario/nav_scenario.h"

namespace kd::exec_test {

inline constexpr std::string_view kExecKdDef = "813 -\r\n";  // no beep when the filer comes back

class ExecScenario : public nav_test::NavScenario {
 protected:
  ExecScenario() {
    makeDir("c/W");
    for (const char* name : {"A", "B", "C", "FOO.TXT"}) makeFile(std::string("c/W/") + name, "x");
    makeDir("d/B");
    mapDrive('D', "d");
    startIn("c/W");
    setEnv("PATH", "/usr/bin:/bin");
    setEnv("SHELL", "/bin/sh");
    configure("");
  }
  // The shared bindings, "101 Y" + the template, and extra lines.
  void configure(const std::string& templ, const std::string& extra = "") {
    std::string def = std::string(scenario::kBasicKdDef) + std::string(kExecKdDef) + extra;
    if (!templ.empty()) def += "101 Y " + templ + "\r\n";
    writeKdDef(def);
  }
  // The first run puts window 2 on D:\B\; the keys typed next move window
  // 1's cursor onto FOO.TXT, or the first alias when name is "~".
  void start(std::string name = "FOO.TXT") {
    run({"C:\\W", "D:\\B"});
    startAtCursor();
    for (int k = 1; name == "~" && k <= listing(kWindow1).count; ++k)
      if (entryName(kWindow1, k).find('~') != std::string::npos) name = entryName(kWindow1, k);
    moveTo(name);
  }
  // Keys from where the cursor is expected to be to the entry named name.
  void moveTo(std::string_view name) {
    int to = indexOf(kWindow1, name);
    ASSERT_NE(to, 0) << name;
    for (; at_ < to; ++at_) type(key(scan::Down));
    for (; at_ > to; --at_) type(key(scan::Up));
  }
  void startAtCursor() { at_ = top(kWindow1) + cursorRow(kWindow1); }
  // MARK FILES on each name in turn (it moves the cursor down).
  void mark(const std::vector<const char*>& names) {
    for (const char* n : names) {
      moveTo(n);
      type(key(scan::Space, ' '));
      ++at_;
    }
  }
  void typeLine(std::string_view text) {
    typeText(text);
    type(key(scan::Enter, '\r'));
  }
  int runCommand() {
    type(letter('y'));
    return run();
  }

  std::string handedOver() { return state().pendingCommand.str(); }
  bool handedOverAtAll() { return state().runFlag == 1; }
  std::string hostFile(std::string_view rel) {
    std::ifstream in(host(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> lines(std::string_view rel) {
    std::vector<std::string> out;
    std::string text = hostFile(rel), line;
    for (char c : text) {
      if (c == '\n')
        out.push_back(line), line.clear();
      else
        line.push_back(c);
    }
    if (!line.empty()) out.push_back(line);
    return out;
  }
  std::vector<std::string> batchLines() { return lines("tmp/!zorva!.bat"); }
  std::string batchCall() { return ". '" + host("tmp") + "/!zorva!.bat'"; }
  std::string messageArea() { return rowText(2) + rowText(3) + rowText(4); }

 private:
  int at_ = 2;  // the cursor's entry as the last run left it (row 2 at first)
};

}  // namespace kd::exec_test
