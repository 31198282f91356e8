#include "commands/nav/drive_commands.h"

#include "commands/nav/expand_path.h"
#include "core/filer.h"

namespace kd {

// Filled in once the console and directory modules are in.
std::optional<char> AskDrive(Filer&, char) { return std::nullopt; }
DosError ChangeDosDirectory(Filer&, std::string_view) { return DosError::InvalidFunction; }
void GoToDirectory(Filer&, std::string_view) {}
void ReportNewDrives(Filer&) {}
void ChangeDrive(Filer&) {}
void RootDir(Filer&) {}
void ParentDir(Filer&) {}
void SetExitPath(Filer&) {}
void JumpToExitPath(Filer&) {}
void ChoiceDir(Filer&) {}

}  // namespace kd
