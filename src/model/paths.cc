/*
 * Expands paths against the current drive and directories that DOS reports, asking for a directory
 * through a callback.
 */
#include "model/paths.h"

namespace kd {

std::string DriveCurrentDir(const Dos& dos, std::uint8_t drive) {
  DosText dir;
  // Drive 0 (A) is asked for as 1.
  if (!ok(dos.currentDirectory(std::uint8_t(drive + 1), dir))) return {};
  return "\\" + dir;
}

std::string ExpandPath(const Dos& dos, std::string_view path, bool doubleByte) {
  return ExpandPath(path, doubleByte, dos.currentDrive(),
                    [&dos](std::uint8_t drive) { return DriveCurrentDir(dos, drive); });
}

}  // namespace kd
