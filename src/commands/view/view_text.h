// The viewer's text: the file read in blocks of 4096 bytes, one character
// at a time, into a store of 255 lines of at most 80 columns. Tabs become
// blanks, control characters their caret form, long lines wrap. A file of
// host text (UTF-8) is read character by character through the machine's
// code page; any other file shows its bytes as they are.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/dos/dos.h"

namespace kd {

constexpr int kViewLines = 255;
constexpr int kViewColumns = 80;
constexpr std::size_t kViewBlock = 4096;

// One line of the store: a length byte and 81 character places.
struct ViewLine {
  std::uint8_t length;
  char text[81];
  std::string_view view() const { return {text, length}; }
};
static_assert(sizeof(ViewLine) == 82);
constexpr std::size_t kViewStoreBytes = kViewLines * sizeof(ViewLine);

class ViewText {
 public:
  // lines: kViewLines lines, buffer: kViewBlock bytes; both the caller's.
  ViewText(Dos& dos, std::uint16_t handle, ViewLine* lines, std::uint8_t* buffer);

  void startFromTop();  // back to the file's beginning with an empty line 1
  void readOne();       // one character, unless reading has ended
  bool ended() const { return endOfFile_ || full_; }

  int lineCount() const { return lineCount_; }           // the line being filled
  std::int64_t bytesRead() const { return bytesRead_; }  // of the file, since the top
  // Line n exists and is complete: ended by a line feed or a wrap, or the
  // whole file has been read.
  bool complete(int n) const { return n >= 1 && (n < lineCount_ || (n == lineCount_ && ended())); }
  const ViewLine& line(int n) const { return lines_[n - 1]; }

  void setTabWidth(int width) { tabWidth_ = width; }

 private:
  int nextByte();  // -1 when the file has no more
  bool fillBuffer();
  void readHostCharacter(std::uint8_t lead);
  void append(std::string_view unit, bool keepTogether);
  void appendControl(std::uint8_t c);
  void wrapIfFull();
  void newLine();
  ViewLine& current() { return lines_[lineCount_ - 1]; }

  Dos& dos_;
  std::uint16_t handle_;
  ViewLine* lines_;
  std::uint8_t* buffer_;
  std::size_t position_ = 0, filled_ = 0;
  std::array<std::uint8_t, 4> pushedBack_{};  // bytes of a broken host character
  std::size_t pushed_ = 0;
  bool endOfFile_ = false, full_ = false;
  bool firstBlock_ = true, hostText_ = false;
  int lineCount_ = 1;
  std::int64_t bytesRead_ = 0;
  int tabWidth_ = 8;
};

}  // namespace kd
