// The commands that move the current window to another drive or directory
// without a typed path: CHANGE DRIVE, ROOT DIR., PARENT DIR., SET EXIT-PATH,
// JUMP TO EXIT-PATH and CHOICE DIR. The window's directory is always taken
// back from DOS after the change, never from what was asked for, and every
// one of them resets the window's mask to "*.*".
#pragma once
#include <optional>
#include <string_view>

#include "machine/types.h"

namespace kd {

struct Filer;
class Dos;

// The drive prompt in the message area (which the caller has cleared, with
// the console window on it): Enter takes defaultLetter. Gives the letter as
// typed (lower case from the keyboard), or none after Esc or when the drive
// is not ready or does not exist (the reason is written after the prompt).
std::optional<char> AskDrive(Filer& f, char defaultLetter);

// Makes path's drive the current drive and path its current directory.
DosError ChangeDosDirectory(Dos& dos, std::string_view path);

// Moves the current window to target (relative to the window's own
// directory) and puts the cursor on the directory it left.
void GoToDirectory(Filer& f, std::string_view target);

// After a change of directory: when the machine gave the directory now
// shown in the current window a drive letter of its own (its DOS path
// would not fit), the message area says so. Drives given out before, for
// other reasons, are not reported here.
void ReportNewDrive(Filer& f);

// A directory whose full path would not fit a window path: DOS enters it,
// and the machine gives it a drive letter of its own; the current window
// then shows it on that drive, and the message area says so. Nothing
// changes when that is refused (false, with the reason and a beep).
bool EnterDeepDirectory(Filer& f, std::string_view full);

// Handlers of the internal command table.
void ChangeDrive(Filer& f);     // CHANGE DRIVE
void RootDir(Filer& f);         // ROOT DIR.
void ParentDir(Filer& f);       // PARENT DIR.
void SetExitPath(Filer& f);     // SET EXIT-PATH
void JumpToExitPath(Filer& f);  // JUMP TO EXIT-PATH
void ChoiceDir(Filer& f);       // CHOICE DIR.

}  // namespace kd
