// The video BIOS: a text screen of cells (character byte, attribute byte)
// sized from the terminal, the cursor, scrolling, the DOS/V cell-string
// calls, palette register 0 and the BIOS data figures. A Display (the real
// terminal, or nothing when headless) shows the cells.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/bios/host_text.h"

namespace kd {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Cells whose text is the host's own: what a host-text write put in one
// row, beside the cells it covers. It shows while those cells hold what
// the write left there; an ordinary write that changes one of them hides
// it, and a screen restored whole with those very cells shows it again.
struct HostRun {
  int row = 0, col = 0;
  std::string text;               // HostText::shown()
  std::vector<HostPiece> pieces;  // in text, one to four cells each
  std::vector<Cell> cells;        // what the write left in its cells
  int width() const { return int(cells.size()); }
  friend bool operator==(const HostRun&, const HostRun&);
};

class Video;

inline constexpr std::uint8_t kMonochromeTextMode = 7;

// Whoever shows the screen. The keyboard calls present() before it waits.
class Display {
 public:
  virtual ~Display() = default;
  virtual void present(const Video& video) = 0;
  virtual void setDosScreenShown(bool shown) = 0;  // the terminal's normal screen
  virtual void suspend() = 0;                      // a child gets the terminal
  virtual void resume() = 0;
  // The terminal's title (host text), where the terminal has one.
  virtual void setTitle(std::string_view) {}
};

class Video {
 public:
  Video(int rows, int columns, bool doubleByte);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool doubleByte() const { return doubleByte_; }
  void resize(int rows, int columns);  // a resized terminal; cells kept where they fit

  // BIOS data area: 0040:0084 (rows - 1), 0040:004A (columns), 0040:0049 (mode).
  std::uint8_t dataRowsMinusOne() const;
  std::uint16_t dataColumns() const;
  // Mode 3 (colour text), or 7 (the monochrome adapter's text) on a
  // terminal that shows no colours.
  std::uint8_t dataVideoMode() const { return monochrome_ ? kMonochromeTextMode : 3; }
  void setMonochrome(bool monochrome) { monochrome_ = monochrome; }

  // 0-based coordinates. Writes outside the screen are ignored.
  void writeCell(int row, int col, std::uint8_t ch, std::uint8_t attr);
  // The characters of bytes from col on in one attribute, as that many
  // writeCell calls would put them: what lies off the screen is ignored.
  void writeCells(int row, int col, std::string_view bytes, std::uint8_t attr);
  Cell readCell(int row, int col) const;
  // Host text (a host name's own bytes) from col on, in at most maxCells
  // cells and never past the screen's edge: as many whole pieces as fit,
  // a wide character two cells, a byte that is no printable character a
  // visible escape. Returns the cells written; consumed gets the host
  // bytes they stand for, so a caller can go on at the next line. Text of
  // printable ASCII alone is written as plain cells.
  int writeHostText(int row, int col, int maxCells, std::string_view host, std::uint8_t attr,
                    std::size_t* consumed = nullptr);
  // The host-text runs that show now (their cells unchanged), by row and column.
  std::vector<HostRun> shownHostRuns() const;
  void setCursor(int row, int col);
  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  void setCursorShape(std::uint16_t shape);  // 2000h hidden, 0007h block, 0607h underline
  std::uint16_t cursorShape() const { return cursorShape_; }
  void scrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attr);
  void scrollDown(int top, int left, int bottom, int right, int lines, std::uint8_t attr);

  // The text buffer the BIOS displays: rows x columns x (char, attr).
  std::uint8_t* textBuffer() { return reinterpret_cast<std::uint8_t*>(cells_.data()); }
  const Cell* cells() const { return cells_.data(); }
  std::size_t textBufferBytes() const { return cells_.size() * 2; }
  // DOS/V 1310h / 1320h: cell strings from row 0, column 0.
  void readCells(Cell* out, std::size_t count) const;
  void pushCells(const Cell* in, std::size_t count);

  std::uint8_t palette0() const { return palette0_; }
  void setPalette0(std::uint8_t value) { palette0_ = value; }

  void showDosScreen(bool shown);  // tells the display
  bool dosScreenShown() const { return dosShown_; }

  void setDisplay(Display* display) { display_ = display; }
  void present() {
    if (display_) display_->present(*this);
  }

 private:
  int rows_, columns_;
  bool doubleByte_;
  std::vector<Cell> cells_;
  std::vector<HostRun> runs_;  // never overlapping
  int cursorRow_ = 0, cursorCol_ = 0;
  std::uint16_t cursorShape_ = 0x0607;
  std::uint8_t palette0_ = 0;
  bool dosShown_ = true;
  bool monochrome_ = false;
  Display* display_ = nullptr;
};

static_assert(sizeof(Cell) == 2);

}  // namespace kd
