// RENAME FILES: the entry under the cursor takes a new name, by its whole
// path (which can move it within the drive) or, for a plain file, by its
// name alone in the block manner, where a "?" keeps the old character.
#pragma once

namespace kd {

struct Filer;

void RenameFiles(Filer& f);

}  // namespace kd
