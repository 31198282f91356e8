// The counts of a whole file operation: what a count made before it
// found, and how much of that is done. Failed and skipped files count as
// done, so a finished operation ends at its total.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

namespace kd {

struct OperationProgress {
  bool active = false;
  bool showsBytes = true;  // copy and move: bytes, rate and time left; remove: files alone
  std::int64_t filesTotal = 0, filesDone = 0;
  std::int64_t bytesTotal = 0, bytesDone = 0;
  std::int64_t fileBytes = 0;  // of the file in hand, moved so far
  std::int64_t beganMs = 0;    // the command began (the count with it)
  std::int64_t startMs = 0;    // the operation itself began, after the count
  std::int64_t shownMs = 0;
  bool rowHeld = false;  // the line has its row: the operation took long enough
  // The files below each item counted (by its DOS path), for an item that
  // goes whole (to the trash).
  std::unordered_map<std::string, std::int64_t> itemFiles;
};

}  // namespace kd
