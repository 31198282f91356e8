// The platform the filer runs on: DOS, the video and keyboard BIOS,
// expanded memory and the resident companion, over a POSIX host. The filer
// reaches the host only through this object.
#pragma once
#include <memory>

#include "machine/bios/keyboard.h"
#include "machine/bios/video.h"
#include "machine/dos/dos.h"
#include "machine/ems/ems.h"
#include "machine/memory/memory.h"
#include "machine/resident/resident.h"

namespace kd {

struct Machine {
  Machine(DosOptions dosOptions, unsigned emsPages, int rows, int columns,
          std::unique_ptr<Keyboard> keyboard);

  // QUIT: the current drive's directory in host form goes to the state
  // file's trailer, where the companion finds it for --cd-file. False when
  // there is no companion or the directory has no host form.
  bool recordExitDirectory();
  // Attaches the companion's block (ZORVA_RESIDENT, or the file named) and
  // keeps the drives given to deep directories in it across restarts.
  bool attachResident(const std::string& stateFile = {});
  // The terminal's title, host text; sent only when it changes. The
  // headless machine keeps it for the tests to read.
  void setTitle(const std::string& text);
  const std::string& title() const { return title_; }

  Memory memory;
  Dos dos;
  Video video;
  Ems ems;
  Resident resident;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<Display> display;  // null when headless

 private:
  std::string title_;
};

}  // namespace kd
