// The keyboard BIOS: keystrokes (scan code and character), the
// non-destructive check, the shift state, the idle wait and the speaker.
#pragma once
#include <cstdint>

#include "machine/types.h"

namespace kd {

// Thrown by a keyboard that will never give another key (a scripted one
// whose script ran out), so the program's loop ends.
struct ScriptEnded {};

// Thrown by a keyboard whose terminal is gone (a read fails) or whose
// companion ended: no key will come and nobody waits for the program, so
// it ends through its exit procedure.
struct KeyboardGone {};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual bool keyAvailable() = 0;        // INT 16h 11h
  virtual Keystroke readKey() = 0;        // INT 16h 10h: waits
  virtual std::uint8_t shiftState() = 0;  // INT 16h 02h
  // The idle call: waits up to timeoutMs for a key; true when one waits.
  virtual bool waitIdle(int timeoutMs) = 0;
  virtual void beep(int hz, int ms) = 0;
  virtual void flush() = 0;  // INT 21h 0C00h

  // The DOS/V shift status (INT 16h 1301h read, 1300h write); bit 7 is
  // the kanji input method. A terminal has no input method to switch, so
  // the machine keeps the byte and nothing more.
  std::uint8_t dosvShiftStatus() const { return dosvShiftStatus_; }
  void setDosvShiftStatus(std::uint8_t status) { dosvShiftStatus_ = status; }

 private:
  std::uint8_t dosvShiftStatus_ = 0;
};

}  // namespace kd
