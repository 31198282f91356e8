/*
 * The marking commands return without changing a mark, and MarkableByBulk refuses every entry.
 */
#include "core/marking.h"

namespace kd {

void MarkFiles(Filer&) {}
void MarkBackward(Filer&) {}
void ReverseMarks(Filer&) {}
void MarkAllFiles(Filer&) {}
bool MarkableByBulk(Filer&, const FileEntry&) { return false; }

}  // namespace kd
