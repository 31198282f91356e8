/*
 * Asks for a name in the message area, appends it to the current window's path, has DOS make the
 * directory and loads the window again.
 */
#include "commands/files/make_dir.h"

#include "commands/files/file_ops.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

void MakeDir(Filer& f) {
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
  WriteLine(f.screen, tr("Make Directory ---"));
  WriteText(f.screen, tr("Directory name : "));
  std::string name;
  if (!LineInput(f.screens(), f.state(), name, 255)) return;
  std::string path = CurrentPath(f.state()).str() + name;
  Dos& dos = f.machine.dos;
  // An empty name fails here without a DOS call, as path would be only the current directory.
  DosError e = name.empty()          ? DosError::PathNotFound
               : f.startup.longNames ? dos.longMakeDir(path)
                                     : dos.makeDir(path);
  if (!ok(e)) WriteLine(f.screen, tr("Can't make directory"));
  // Runs after a failure too; only a false LineInput leaves the window as it was.
  LoadWindow(f.windowLoad(), CurrentWindow(f.state()), CurrentFile(f.state()).str());
}

}  // namespace kd
