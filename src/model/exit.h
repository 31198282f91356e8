// How the filer ends: a code, and for some codes a message the exit
// procedure prints on the normal screen.
#pragma once
#include <string>

namespace kd {

namespace exit_code {
constexpr int Quit = 0, ConfigWrong = 2, ConfigMissing = 3, NoCompanion = 4, NoMemory = 5,
              TerminalTooSmall = 6,
              InputGone = 7,  // the terminal or the companion ended under the filer
    RunTimeError = 255,       // a host exception
    ScriptEnded = 254;        // the headless keyboard ran out of keys
}

// Thrown to leave the program through the exit procedure; detail, when
// given, is a line printed after the code's message (DOS text).
struct FilerExit {
  int code;
  std::string detail = {};
};

}  // namespace kd
