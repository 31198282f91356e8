// The machine without a terminal: the same cells in memory and a keyboard
// that plays a script, so tests drive the whole filer in-process.
#pragma once
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/bios/keyboard.h"
#include "machine/machine.h"

namespace kd {

struct HeadlessOptions {
  std::map<char, std::string> drives;   // 'C' -> host dir (a temp dir the test made)
  std::string hostCwd;                  // start directory, host form
  int rows = 25, columns = 80;
  int codePage = 437;                   // 932 for the DOS/V machine
  unsigned emsPages = 0;                // 0: no EMS
  unsigned memoryKiB = 0;               // 0: default arena
  std::vector<std::pair<std::string, std::string>> environment;  // the DOS environment
  std::string stateFile;                // empty: a fresh state file in a private temp dir
};

// Builds Memory, Dos, Video (no Display), Ems, a ScriptedKeyboard, and
// creates (unless stateFile names an existing one) and attaches the state
// block. A fresh state file and its directory go with the machine; a named
// one is created when missing and kept.
std::unique_ptr<Machine> makeHeadlessMachine(const HeadlessOptions&);

// Keys typed in advance. Each keystroke carries the shift state held with
// it: shiftState() is that of the key read last, plus Ctrl and Alt when the
// waiting key holds both (the interrupt of long operations).
class ScriptedKeyboard : public Keyboard {
 public:
  void push(Keystroke k);
  void pushNoKeyYet();  // keyAvailable() answers false once here; waitIdle times out once
  std::size_t pending() const;
  int beeps() const { return beeps_; }
  int flushes() const { return flushes_; }
  int idleWaits() const { return idleWaits_; }

  bool keyAvailable() override;
  Keystroke readKey() override;
  std::uint8_t shiftState() override;
  // Throws ScriptEnded on an empty script: nothing would ever come.
  bool waitIdle(int timeoutMs) override;
  void beep(int hz, int ms) override;
  // The script is what the user types after the flush, so it stays.
  void flush() override;

 private:
  std::deque<std::optional<Keystroke>> script_;  // nullopt: "no key yet"
  Keystroke last_;
  int beeps_ = 0, flushes_ = 0, idleWaits_ = 0;
};

ScriptedKeyboard& scriptedKeyboard(Machine&);  // the machine's keyboard as scripted

}  // namespace kd
