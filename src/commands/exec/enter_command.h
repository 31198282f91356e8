// The Enter-key command (row 0 of the internal command table): on a
// directory it enters it, on ".." it goes up with the cursor on the
// directory just left, on the directory's own entry it reads the directory
// again; on a file it runs the command associated with its extension.
#pragma once

namespace kd {

struct Filer;

void EnterKeyCommand(Filer& f);

// SHELL: a command line typed at a DOS-like prompt, with every macro.
void Shell(Filer& f);
// SHOW DOS PLANE: the screen the commands left, until a key.
void ShowDosPlane(Filer& f);

}  // namespace kd
