// REMOVE FILES and the deletion engine it shares with MOVE FILES: a file,
// a directory with everything inside it, or every entry of a directory;
// read-only entries only after the user agrees; links as links.
#pragma once
#include <string_view>

namespace kd {

struct Filer;
class FileOperation;

void RemoveFiles(Filer& f);

// Deletes what path names (a file, a directory, or a directory + "\*.*"),
// with one line for each entry. An entry that could not go keeps its
// attributes.
void DeletePath(FileOperation& op, std::string_view path);
// Deletes the one file a move has just copied, as DeletePath does: looked
// at afresh, so that a read-only bit set meanwhile is asked about.
void DeleteMovedFile(FileOperation& op, std::string_view path);

}  // namespace kd
