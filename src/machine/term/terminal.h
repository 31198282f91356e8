// The terminal session: raw input, the alternate screen for the filer,
// the key protocols, and the promise that every end of the program (a
// return from main, exit(), SIGTERM, SIGHUP, SIGINT outside a child, a
// crash) leaves the terminal as it was found.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>

#include "base/unique_fd.h"
#include "machine/term/charset.h"
#include "machine/term/key_decoder.h"
#include "machine/term/terminfo.h"

namespace kd {

class Terminal {
 public:
  // The controlling terminal: stdin/stdout when they are it, else
  // /dev/tty. Nothing, and the reason in error, when the process has none
  // or TERM names none the filer can draw on (unset, unknown, or without
  // cursor addressing).
  static std::unique_ptr<Terminal> open(std::string& error);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  struct Size {
    int rows = 25, columns = 80;
  };
  Size size() const;
  bool takeResize();  // SIGWINCH came since the last call
  int inputFd() const { return in_; }
  int wakeFd() const;  // readable after SIGWINCH, for poll()
  void write(std::string_view bytes);
  // While one lives, what is written goes out in one write when the last
  // ends: a frame reaches the terminal whole, with the modes and the title
  // that come before it, and a reader of the terminal wakes once for it.
  class Gather {
   public:
    explicit Gather(Terminal& t) : t_(t) { ++t_.gatherDepth_; }
    ~Gather() {
      if (--t_.gatherDepth_ == 0) t_.flushGathered();
    }
    Gather(const Gather&) = delete;
    Gather& operator=(const Gather&) = delete;

   private:
    Terminal& t_;
  };

  void enterProgramMode();  // raw input, keypad and key protocols on
  void leaveProgramMode();  // cooked again, modes off, normal screen
  void enterAltScreen();
  void leaveAltScreen();
  bool onAltScreen() const { return altScreen_; }
  void notePaletteChanged() {
    paletteChanged_ = true;
    updateReset();
  }
  // OSC 2, only where the terminal has a title; the first one pushes the
  // title it had on xterm's title stack, and every reset pops it back.
  void setTitle(std::string_view text);
  void setChildRunning(bool running);  // SIGINT then belongs to the child
  // Job control: true once after the process was continued from a stop
  // while in program mode; retake() then puts the modes on again.
  bool takeResumed();
  void retake();
  // The process that started this one (the companion) has ended.
  bool parentGone() const;

  const TerminfoStrings& strings() const { return strings_; }
  TerminalFlavor flavor() const { return flavor_; }
  // Colours are sent when the entry has at least 8 and NO_COLOR is unset
  // or empty (no-color.org).
  bool colour() const { return colour_; }
  Charset charset() const { return charset_; }  // from the locale

 private:
  Terminal(int in, int out, unique_fd owned, std::string term);
  std::string unusable() const;
  std::string resetString() const;
  void updateReset();
  void flushGathered();

  int in_, out_;
  unique_fd owned_;  // the descriptor of /dev/tty when opened here
  std::string term_;
  TerminfoStrings strings_;
  TerminalFlavor flavor_;
  bool colour_;
  Charset charset_;
  pid_t parent_;
  termios saved_{};
  bool programMode_ = false, altScreen_ = false, paletteChanged_ = false;
  bool titlePushed_ = false;
  int gatherDepth_ = 0;
  std::string gathered_;
};

}  // namespace kd
