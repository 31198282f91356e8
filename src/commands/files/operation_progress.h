// The progress of a whole copy, move or removal on the message area's
// last row, under the lines of the single files: files done of the total,
// and for a copy the bytes, the rate and (after its first second) the
// time left; refreshed at most four times a second. The total comes from
// a count made first, which shows its own progress when it takes longer
// than half a second and stops on the abort keys.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/files/file_ops.h"

namespace kd {

class FileOperation;

enum class ProgressOf { Copy, Removal };

// What one marked entry brings to the count: a file, a directory with its
// tree, or (a directory + "\*.*") the files of a directory, its trees too
// for a removal.
struct CountedItem {
  std::string path;
  bool directory = false;
};

// Counts the items and shows the line. False when the user stopped the
// count: then nothing is shown and the operation does not start.
bool BeginProgress(FileOperation& op, const std::vector<CountedItem>& items, ProgressOf kind);
// A file handled (copied, moved, removed, skipped or failed).
void FileHandled(FileOperation& op, std::int64_t size);
// Several at once: an entry that went whole.
void FilesHandled(FileOperation& op, std::int64_t files);
// A file removed (or left) by a removal; nothing while a move deletes
// what it copied.
void FileRemoved(FileOperation& op);
// The items of a command: the marked entries of list, else the entry
// under the cursor (k), each as its path in here (the current window's
// directory).
std::vector<CountedItem> ItemsOfCommand(std::string_view here, const std::vector<EntrySnapshot>& list, int k);
// Bytes of the file in hand moved so far.
void FileBytesMoved(FileOperation& op, std::int64_t moved);
// The last figures; the message area whole again.
void EndProgress(FileOperation& op);

}  // namespace kd
