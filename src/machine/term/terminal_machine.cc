/*
 * Builds the machine that runs on the user's terminal: one Terminal is opened and shared by the
 * keyboard that reads it and the display that draws on it. The keyboard is handed over while the
 * machine is being constructed, so it can only be attached to the machine's video and display
 * afterwards.
 */
#include "machine/term/terminal_machine.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include "machine/term/terminal.h"
#include "machine/term/terminal_display.h"
#include "machine/term/terminal_keyboard.h"

namespace kd {

namespace {

// The companion's pipe (kReadyVariable), taken over: nothing the filer
// starts gets it. Closed (-1) when the variable names no pipe.
unique_fd takeReadyPipe() {
  const char* value = std::getenv(kReadyVariable);
  if (!value || !*value) return unique_fd();
  char* end = nullptr;
  long fd = std::strtol(value, &end, 10);
  unsetenv(kReadyVariable);
  struct stat st {};
  // The whole value must be a number from 0 to 1048576 that names an open FIFO: "7x" stops at the
  // x and is refused, and so is 7 when it is open on a regular file.
  if (*end != '\0' || fd < 0 || fd > 1 << 20 || fstat(int(fd), &st) != 0 || !S_ISFIFO(st.st_mode))
    return unique_fd();
  fcntl(int(fd), F_SETFD, FD_CLOEXEC);
  return unique_fd(int(fd));
}

}  // namespace

std::unique_ptr<Machine> makeTerminalMachine(DosOptions dosOptions, unsigned emsPages, std::string* error) {
  std::string why;
  std::shared_ptr<Terminal> terminal = Terminal::open(why);
  if (!terminal) {
    if (error) *error += why + "\n";
    return nullptr;
  }
  Terminal::Size size = terminal->size();
  KeyboardLayout layout = dosOptions.codePage == 932 ? KeyboardLayout::Jp : KeyboardLayout::Us;
  KeyDecoder decoder(keyboardLayoutFromEnvironment(layout), terminal->flavor(), dosOptions.codePage);
  decoder.setCharset(terminal->charset());
  auto keyboard = std::make_unique<TerminalKeyboard>(terminal, std::move(decoder));
  TerminalKeyboard* kb = keyboard.get();
  auto machine = std::make_unique<Machine>(std::move(dosOptions), emsPages, size.rows, size.columns,
                                           std::move(keyboard));
  auto display = std::make_unique<TerminalDisplay>(terminal);
  display->awaitBeforeFirstScreen(takeReadyPipe());
  TerminalDisplay* shown = display.get();
  machine->video.setDisplay(shown);
  machine->video.setMonochrome(!terminal->colour());
  kb->attach(&machine->video, shown);
  machine->display = std::move(display);
  // The hooks hold a bare pointer, so the display must live as long as dos can start a child.
  machine->dos.setChildHooks({[shown] { shown->suspend(); }, [shown] { shown->resume(); }});
  return machine;
}

}  // namespace kd
