/*
 * Puts the machine together from its parts and links the DOS side to the resident state block,
 * which receives the exit directory and the automatic drives.
 */
#include "machine/machine.h"

namespace kd {

// video asks dos for its code page, so dos has to be declared before video in the class: members
// are initialised in declaration order.
Machine::Machine(DosOptions dosOptions, unsigned emsPages, int rows, int columns,
                 std::unique_ptr<Keyboard> kb)
    : dos(memory, std::move(dosOptions)),
      video(rows, columns, dos.codePage() == 932),
      ems(memory, emsPages),
      keyboard(std::move(kb)) {}

}  // namespace kd

namespace kd {

bool Machine::recordExitDirectory() {
  DosText directory;
  if (!ok(dos.currentDirectory(0, directory))) return false;
  DosText dosPath;
  // Drive 2 with directory "sub dir" becomes "C:\sub dir".
  dosPath += char('A' + dos.currentDrive());
  dosPath += ":\\";
  dosPath += directory;
  std::string hostPath;
  if (!ok(dos.dosToHost(dosPath, hostPath))) return false;
  return resident.recordExitDirectory(hostPath);
}

}  // namespace kd

namespace kd {

bool Machine::attachResident(const std::string& stateFile) {
  bool attached = stateFile.empty() ? resident.attach() : resident.attachFile(stateFile);
  if (!attached) return false;
  // The saved drives are restored before the new hook is set, so it reports only later changes.
  dos.restoreAutomaticDrives(resident.drives());
  dos.setAutomaticDrivesHook([this] { resident.recordDrives(dos.automaticDrives()); });
  return true;
}

void Machine::setTitle(const std::string& text) {
  if (text == title_) return;
  title_ = text;
  if (display) display->setTitle(text);
}

}  // namespace kd
