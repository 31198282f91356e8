// The terminal r was started on, as r found it. The filer changes its
// modes and screens; when the filer cannot put them back (a signal it
// cannot catch ended or stopped it), r does, before it goes on or ends.
#pragma once
#include <termios.h>

namespace kd {

class TerminalGuard {
 public:
  TerminalGuard();  // saves the modes of the controlling terminal, if any
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;

  bool modesChanged() const;  // the modes differ from those found
  // The modes found, and the sequences that leave the alternate screen, show
  // the cursor and turn the keypad, the key protocols and colour 0 back.
  void restore();
  // The modes found alone, keys typed ahead kept: after a command that
  // changed them (stty raw), before the shell or the filer reads again.
  void restoreModes();

  // r is the terminal's foreground (the job the shell started).
  bool inForeground() const;
  // A command's process group gets the terminal while it runs, so the
  // interrupt and stop keys reach it (only when r had it: see
  // inForeground); takeBack gives it to r again.
  void giveTo(pid_t group);
  void takeBack();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool ownsFd_ = false;
  bool given_ = false;
  termios saved_{};
};

}  // namespace kd
