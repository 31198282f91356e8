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

struct Console;
struct Filer;
struct WindowState;
class Dos;

// The drive prompt in the message area (which the caller has cleared, with
// the console window on it): Enter takes defaultLetter. Gives the letter as
// typed (lower case from the keyboard), or none after Esc or when the drive
// is not ready or does not exist (the reason is written after the prompt).
std::optional<char> AskDrive(Console& screen, Dos& dos, char defaultLetter);

// Makes path's drive the current drive and path its current directory.
DosError ChangeDosDirectory(Dos& dos, std::string_view path);

// After a change of directory: when the machine gave the drive now shown
// (the letter of the window's path) to a directory of its own (its DOS path
// would not fit), the message area says so. Drives given out before, for
// other reasons, are not reported here.
void ReportNewDrive(Console& screen, Dos& dos, char shownDrive);

// A directory whose full path would not fit a window path: DOS enters it,
// and the machine gives it a drive letter of its own; the window (the
// current one) then shows it on that drive, and the message area says so.
// Nothing changes when that is refused (false, with the reason and a beep).
bool EnterDeepDirectory(Console& screen, Dos& dos, WindowState& window, std::string_view full);

// Handlers of the internal command table.
void ChangeDrive(Filer& f);     // CHANGE DRIVE
void RootDir(Filer& f);         // ROOT DIR.
void ParentDir(Filer& f);       // PARENT DIR.
void SetExitPath(Filer& f);     // SET EXIT-PATH
void JumpToExitPath(Filer& f);  // JUMP TO EXIT-PATH
void ChoiceDir(Filer& f);       // CHOICE DIR.

}  // namespace kd
