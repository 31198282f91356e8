// Host text on the screen: the bytes of a host name (UTF-8, or any bytes
// at all) cut into the pieces a terminal draws, each one or two cells
// wide. A valid printable character is drawn as itself, with the marks
// that combine with it; every other byte (a control code, a byte of
// invalid UTF-8, a character that could reorder or hide text) is drawn as
// a visible escape, "\xff", four cells of ASCII. So a name never sends the
// terminal anything but text, and never shows as "?".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

struct HostPiece {
  std::uint32_t offset = 0;  // in the shown text
  std::uint16_t length = 0;  // bytes of the shown text
  std::uint16_t source = 0;  // bytes of the host text it stands for
  std::uint8_t cells = 1;    // 1, 2 for a wide character, 4 for an escape
};

class HostText {
 public:
  explicit HostText(std::string_view host);
  // What the terminal is sent: valid UTF-8 of printable characters alone.
  const std::string& shown() const { return shown_; }
  const std::vector<HostPiece>& pieces() const { return pieces_; }
  std::string_view piece(std::size_t i) const {
    return std::string_view(shown_).substr(pieces_[i].offset, pieces_[i].length);
  }
  int cells() const { return cells_; }
  // True when every piece is printable ASCII: the text is its own cells.
  bool ascii() const { return ascii_; }

 private:
  std::string shown_;
  std::vector<HostPiece> pieces_;
  int cells_ = 0;
  bool ascii_ = true;
};

// Cells a terminal gives a code point: 0 for a mark that combines with the
// character before it, 2 for East Asian wide characters and emoji, else 1.
int hostCharCells(char32_t cp);
// The cells of host text as the screen shows it.
int hostTextCells(std::string_view host);
// How many bytes of host text fill at most `cells` cells without cutting a
// character or an escape; cellsUsed gets the cells they take.
std::size_t hostTextFitting(std::string_view host, int cells, int* cellsUsed = nullptr);
// Where the last characters of host text that fill at most `cells` cells
// start (a byte offset), whole characters and escapes alone.
std::size_t hostTextTail(std::string_view host, int cells);

}  // namespace kd
