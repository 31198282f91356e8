// What a copy, move or removal works with while it runs, and what it
// tells itself on the way: the machine, the console its lines go to, the
// settings, its whole progress, the entries it could not do and the
// user's stop. The command builds one from the filer and hands it down:
// nothing below the command takes the whole filer.
#pragma once
#include <cstddef>
#include <string>

#include "model/operation_progress.h"

namespace kd {

struct Filer;
struct Console;
struct Settings;
struct StartupState;
struct ListingStorage;
struct StateBlock;
struct Machine;

class FileOperation {
 public:
  // The start of the command: nothing counted yet, the beep request from
  // the switch, the message area open and clear.
  explicit FileOperation(Filer& f);
  ~FileOperation();  // the copies asked ahead and not taken go
  FileOperation(const FileOperation&) = delete;
  FileOperation& operator=(const FileOperation&) = delete;

  Machine& machine;
  Console& screen;
  const Settings& settings;
  const StartupState& startup;
  ListingStorage& storage;  // the arena the copy buffer comes from
  OperationProgress progress;
  bool doubleByte() const;

  // The state block, through the mapping every time (the input history).
  StateBlock& state() const;

  // A question on the screen already, answered by the user: true for yes
  // (Y or Enter), or for a line accepted. Esc answers no and sets
  // aborted; any other answer clears it.
  bool askYesNo();
  bool askLine(std::string& text, std::size_t capacity);

  // Esc at the last question, the count stopped, or no drive to work on:
  // the loops stop and the rest only runs out.
  bool aborted = false;
  // Something of the command could not be done: a removal keeps the
  // cursor where it was.
  bool anyFailed = false;
  int entriesNotDone = 0;  // counted for the command's last line
  // The directory whose work files left by a filer killed mid-copy were
  // removed last: a copy into it looks for them once, not for each file.
  std::string workCleared;
};

}  // namespace kd
