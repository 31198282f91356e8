// The real keyboard: terminal bytes decoded into BIOS keystrokes, waited
// for with poll() so an idle filer costs no CPU. The screen is presented
// before every wait, so the user sees what the filer drew when it asks.
#pragma once
#include <chrono>
#include <deque>
#include <memory>

#include "machine/bios/held_guess.h"
#include "machine/bios/keyboard.h"
#include "machine/bios/video.h"
#include "machine/term/key_decoder.h"
#include "machine/term/terminal.h"
#include "machine/term/terminal_display.h"

namespace kd {

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(std::shared_ptr<Terminal> terminal, KeyDecoder decoder);
  void attach(Video* video, TerminalDisplay* display);

  bool keyAvailable() override;
  Keystroke readKey() override;
  std::uint8_t shiftState() override;
  bool waitIdle(int timeoutMs) override;
  void beep(int hz, int ms) override;
  void flush() override;

 private:
  using Clock = HeldGuess::Clock;
  void present(bool always);
  bool pump(int timeoutMs);  // -1: until a key; true when one waits
  void readInput();
  void handleResize();
  void handleResume();
  void collect();

  std::shared_ptr<Terminal> terminal_;
  KeyDecoder decoder_;
  Video* video_ = nullptr;
  TerminalDisplay* display_ = nullptr;
  std::deque<Keystroke> queue_;
  Keystroke last_{};
  HeldGuess held_;
  Clock::time_point lastByte_{}, lastPresent_{}, lastShiftLook_{};
  bool gone_ = false;  // the terminal or the companion is gone
};

}  // namespace kd
