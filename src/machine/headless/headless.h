// The machine without a terminal: the same cells in memory and a keyboard
// that plays a script, so tests drive the whole filer in-process.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/bios/held_guess.h"
#include "machine/bios/keyboard.h"
#include "machine/machine.h"

namespace kd {

struct HeadlessOptions {
  std::map<char, std::string> drives;  // 'C' -> host dir (a temp dir the test made)
  std::string hostCwd;                 // start directory, host form
  int rows = 25, columns = 80;
  int codePage = 437;                                            // 932 for the DOS/V machine
  unsigned emsPages = 0;                                         // 0: no EMS
  unsigned memoryKiB = 0;                                        // 0: default arena
  std::vector<std::pair<std::string, std::string>> environment;  // the DOS environment
  std::string stateFile;        // empty: a fresh state file in a private temp dir
  std::string programHostPath;  // the executable the filer runs as; empty: the test binary
  // False: the drives act as a file system without extended attributes.
  bool extendedAttributes = true;
};

// Builds Memory, Dos, Video (no Display), Ems, a ScriptedKeyboard, and
// creates (unless stateFile names an existing one) and attaches the state
// block. A fresh state file and its directory go with the machine; a named
// one is created when missing and kept.
std::unique_ptr<Machine> makeHeadlessMachine(const HeadlessOptions&);

// Keys typed in advance, played as a terminal that reports no key
// releases gives them: on a clock of its own that moves only while the
// program waits (waitIdle, or readKey before a key has come). Each
// keystroke carries the modifiers it came with; shiftState() is that of
// the first key waiting, else that of the key read last while its repeats
// keep coming (HeldGuess), plus Ctrl and Alt while a waiting key asks to
// interrupt.
class ScriptedKeyboard : public Keyboard {
 public:
  using Clock = HeldGuess::Clock;
  // The pause before a tapped or held key, longer than any repeat delay;
  // the delay before a held key repeats and the gap between repeats.
  static constexpr Clock::duration kPause = std::chrono::milliseconds(1500),
                                   kRepeatDelay = std::chrono::milliseconds(500),
                                   kRepeatGap = std::chrono::milliseconds(33);

  void push(Keystroke k);  // typed ahead: waits together with the key before it
  void pushNoKeyYet();     // keyAvailable() answers false once here; waitIdle times out once
  // A "no key yet" mark that does something when it is reached (the
  // terminal resized while the program waits, say).
  void pushNoKeyYet(std::function<void()> meanwhile);
  void tap(Keystroke k);                // pressed once after a pause, and let go
  void hold(Keystroke k, int repeats);  // pressed after a pause and held: the key and its repeats
  // Reading here throws std::runtime_error(what): a failure of the host
  // in the middle of a run, for the tests of what the filer does then.
  void pushHostFailure(const std::string& what);
  // Called at every shiftState(); its bits are added to the answer. Tests
  // hold Ctrl and Alt, or change the files, in the middle of a long operation.
  void setShiftPollHook(std::function<std::uint8_t()> hook) { shiftHook_ = std::move(hook); }
  std::size_t pending() const;
  int beeps() const { return beeps_; }

  bool keyAvailable() override;
  Keystroke readKey() override;
  std::uint8_t shiftState() override;
  // Throws ScriptEnded on an empty script with no key held: nothing would
  // ever come or change.
  bool waitIdle(int timeoutMs) override;
  void beep(int hz, int ms) override;
  // The script is what the user types after the flush, so it stays.
  void flush() override;

 private:
  struct Scripted {
    std::optional<Keystroke> key;          // nullopt: "no key yet", or a failure
    Clock::time_point at;                  // when it comes
    std::string failure = {};              // not empty: reading it throws this
    std::function<void()> meanwhile = {};  // done when a "no key yet" mark is passed
    bool readable() const { return key || !failure.empty(); }
  };
  void schedule(std::optional<Keystroke> k, Clock::time_point at);
  void arrive();  // the keys whose time has come, in order
  bool frontHasCome() const { return !script_.empty() && script_.front().at <= now_; }
  void popFront();

  std::deque<Scripted> script_;
  std::size_t arrived_ = 0;  // the first entries of script_ that have come
  Clock::time_point now_{}, lastScheduled_{};
  HeldGuess held_;
  std::function<std::uint8_t()> shiftHook_;
  Keystroke last_;
  int beeps_ = 0;
};

ScriptedKeyboard& scriptedKeyboard(Machine&);  // the machine's keyboard as scripted

}  // namespace kd
