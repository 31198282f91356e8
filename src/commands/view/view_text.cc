#include "commands/view/view_text.h"

#include <string>

namespace kd {

ViewText::ViewText(Dos& dos, std::uint16_t handle, ViewLine* lines, std::uint8_t* buffer)
    : dos_(dos), handle_(handle), lines_(lines), buffer_(buffer) {
  lines_[0].length = 0;
}

void ViewText::startFromTop() {
  std::int64_t at = 0;
  dos_.seek(handle_, 0, SeekFrom::Start, at);
  position_ = filled_ = pushed_ = 0;
  endOfFile_ = full_ = false;
  firstBlock_ = true;
  hostText_ = false;
  lineCount_ = 1;
  bytesRead_ = 0;
  lines_[0].length = 0;
}

// A read error ends reading as the end of the file does. Whether the file
// is host text is told from its first block.
bool ViewText::fillBuffer() {
  std::size_t got = 0;
  if (!ok(dos_.read(handle_, buffer_, kViewBlock, got))) got = 0;
  position_ = 0;
  filled_ = got;
  bytesRead_ += std::int64_t(got);
  if (firstBlock_) {
    std::string_view block(reinterpret_cast<const char*>(buffer_), got);
    hostText_ = dos_.isHostText(block, got < kViewBlock);
    firstBlock_ = false;
  }
  return got > 0;
}

int ViewText::nextByte() {
  if (pushed_ > 0) {
    std::uint8_t b = pushedBack_[0];
    for (std::size_t i = 1; i < pushed_; ++i) pushedBack_[i - 1] = pushedBack_[i];
    --pushed_;
    return b;
  }
  if (position_ >= filled_ && !fillBuffer()) return -1;
  return buffer_[position_++];
}

void ViewText::readOne() {
  if (ended()) return;
  int b = nextByte();
  if (b < 0) {
    endOfFile_ = true;
    return;
  }
  auto c = static_cast<std::uint8_t>(b);
  if (c >= 0x80 && hostText_ && dos_.hostCharacterLength(c) > 0) {
    readHostCharacter(c);
  } else if (c >= 0x20) {
    char ch = char(c);
    append(std::string_view(&ch, 1), false);
  } else {
    appendControl(c);
  }
}

// The bytes of one host character; when they are not one, the lead byte
// shows as it is and the bytes after it are read again.
void ViewText::readHostCharacter(std::uint8_t lead) {
  std::size_t n = dos_.hostCharacterLength(lead);
  std::string sequence(1, char(lead));
  while (sequence.size() < n) {
    int b = nextByte();
    if (b < 0) break;
    sequence.push_back(char(b));
  }
  DosText shown;
  if (dos_.hostCharacter(sequence, shown)) {
    append(shown, true);
    return;
  }
  for (std::size_t i = sequence.size(); i > 1; --i) {
    for (std::size_t j = pushed_; j > 0; --j) pushedBack_[j] = pushedBack_[j - 1];
    pushedBack_[0] = std::uint8_t(sequence[i - 1]);
    ++pushed_;
  }
  append(sequence.substr(0, 1), false);
}

void ViewText::appendControl(std::uint8_t c) {
  ViewLine& line = current();
  switch (c) {
    case 0x09: {
      int width = tabWidth_;
      int blanks = width - line.length % width;
      append(std::string(std::size_t(blanks), ' '), false);
      return;
    }
    case 0x08:
      if (line.length > 0) --line.length;
      return;
    case 0x0A: newLine(); return;
    case 0x0D: return;
    default: {
      char caret[2] = {'^', char(c + 0x40)};
      append(std::string_view(caret, 2), false);
    }
  }
}

// A character of two columns is not cut by the wrap: it starts the next line.
void ViewText::append(std::string_view unit, bool keepTogether) {
  if (keepTogether && current().length + unit.size() > std::size_t(kViewColumns)) {
    newLine();
    if (ended()) return;
  }
  ViewLine& line = current();
  for (char c : unit) {
    if (line.length < sizeof line.text) line.text[line.length++] = c;
  }
  wrapIfFull();
}

void ViewText::wrapIfFull() {
  ViewLine& line = current();
  if (line.length < kViewColumns) return;
  line.length = kViewColumns;
  newLine();
}

// After line 255 is ended, reading stops for good.
void ViewText::newLine() {
  if (lineCount_ >= kViewLines) {
    full_ = true;
    return;
  }
  ++lineCount_;
  current().length = 0;
}

}  // namespace kd
