// The percentage at the end of a "copy" line, for a file whose copy takes
// longer than half a second: updated at most ten times a second, wiped
// when the file is done, so the line ends as it began.
#pragma once
#include <cstdint>

namespace kd {

struct Console;
class Dos;

class CopyProgress {
 public:
  CopyProgress(Console& screen, Dos& dos);  // at the end of the line just written
  void update(std::int64_t done, std::int64_t total);
  void finish();

 private:
  std::int64_t now() const;  // hundredths of a second of the day
  void show(const char* text);
  Console& screen_;
  Dos& dos_;  // its clock
  int x_, y_;
  bool room_;
  bool shown_ = false;
  std::int64_t start_, last_;
};

}  // namespace kd
