/*
 * Keeps the text screen as one row-major array of cells and carries out the BIOS calls on it.
 * Writes, reads and scrolls are first cut to the screen, so coordinates off it do no damage to
 * neighbouring rows. Drawing changes only the array; the attached display is told here only when
 * the DOS screen is shown or hidden, and otherwise picks the cells up when it is asked to present
 * them.
 */
#include "machine/bios/video.h"

#include <algorithm>
#include <cstring>

namespace kd {

namespace {
constexpr Cell kBlank{' ', 0x07};
}

// The cell count uses the members rather than the parameters, so it sees the sizes already raised
// to at least 1; this relies on rows_ and columns_ being declared before cells_.
Video::Video(int rows, int columns, bool doubleByte)
    : rows_(std::max(rows, 1)),
      columns_(std::max(columns, 1)),
      doubleByte_(doubleByte),
      cells_(std::size_t(rows_) * columns_, kBlank) {}

void Video::resize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  // An unchanged size keeps the array, and with it the pointers handed out by textBuffer() and
  // cells(). A real resize replaces the array and makes them invalid.
  if (rows == rows_ && columns == columns_) return;
  std::vector<Cell> next(std::size_t(rows) * columns, kBlank);
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(columns, columns_); ++c)
      next[std::size_t(r) * columns + c] = cells_[std::size_t(r) * columns_ + c];
  cells_.swap(next);
  rows_ = rows;
  columns_ = columns;
  cursorRow_ = std::min(cursorRow_, rows_ - 1);
  cursorCol_ = std::min(cursorCol_, columns_ - 1);
}

// The BIOS keeps one byte for the last row; a terminal taller than 256 rows
// shows the first 256 to a program that asks.
std::uint8_t Video::dataRowsMinusOne() const { return static_cast<std::uint8_t>(std::min(rows_ - 1, 255)); }

std::uint16_t Video::dataColumns() const { return static_cast<std::uint16_t>(std::min(columns_, 0xFFFF)); }

void Video::writeCell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return;
  cells_[std::size_t(row) * columns_ + col] = Cell{ch, attr};
}

void Video::writeCells(int row, int col, std::string_view bytes, std::uint8_t attr) {
  if (row < 0 || row >= rows_ || col >= columns_) return;
  // Characters left of column 0 are dropped: "12345" at column -2 skips two and puts "345" at
  // column 0. The negation is done in 64 bits, since the lowest int has no positive counterpart.
  std::size_t skip = col < 0 ? std::size_t(-std::int64_t(col)) : 0;
  // Also catches an empty string, so at least one cell is written below.
  if (skip >= bytes.size()) return;
  bytes.remove_prefix(skip);
  col = std::max(col, 0);
  std::size_t n = std::min(bytes.size(), std::size_t(columns_ - col));
  Cell* out = &cells_[std::size_t(row) * columns_ + col];
  for (std::size_t i = 0; i < n; ++i) out[i] = Cell{std::uint8_t(bytes[i]), attr};
}

Cell Video::readCell(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return kBlank;
  return cells_[std::size_t(row) * columns_ + col];
}

void Video::setCursor(int row, int col) {
  cursorRow_ = row;
  cursorCol_ = col;
}

void Video::setCursorShape(std::uint16_t shape) { cursorShape_ = shape; }

namespace {

// A scroll rectangle cut to the screen; empty when nothing of it is on it.
struct Rect {
  // All four edges are inclusive. Clipping a rectangle that lies wholly off the screen leaves them
  // crossed, rows 30 to 40 of 25 becoming 30 to 24, which is what empty() tests.
  int top, left, bottom, right;
  bool empty() const { return top > bottom || left > right; }
  int height() const { return bottom - top + 1; }
};

Rect clip(int top, int left, int bottom, int right, int rows, int columns) {
  return Rect{std::max(top, 0), std::max(left, 0), std::min(bottom, rows - 1), std::min(right, columns - 1)};
}

}  // namespace

// INT 10h 06h: lines 0 (or the whole height) blanks the rectangle.
void Video::scrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
  Rect r = clip(top, left, bottom, right, rows_, columns_);
  if (r.empty()) return;
  if (lines <= 0 || lines > r.height()) lines = r.height();
  std::size_t width = r.right - r.left + 1;
  // Goes from the top so that each row is read before it is overwritten. For rows 1 to 3 and one
  // line, row 1 takes row 2, row 2 takes row 3, and row 3 is blanked.
  for (int row = r.top; row <= r.bottom; ++row) {
    Cell* dst = &cells_[std::size_t(row) * columns_ + r.left];
    if (row + lines <= r.bottom)
      std::memcpy(dst, &cells_[std::size_t(row + lines) * columns_ + r.left], width * sizeof(Cell));
    else
      std::fill(dst, dst + width, Cell{' ', attr});
  }
}

// INT 10h 07h, the same downwards.
void Video::scrollDown(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
  Rect r = clip(top, left, bottom, right, rows_, columns_);
  if (r.empty()) return;
  if (lines <= 0 || lines > r.height()) lines = r.height();
  std::size_t width = r.right - r.left + 1;
  // Goes from the bottom for the same reason: for rows 0 to 3 and two lines, row 3 takes row 1,
  // row 2 takes row 0, and rows 1 and 0 are blanked.
  for (int row = r.bottom; row >= r.top; --row) {
    Cell* dst = &cells_[std::size_t(row) * columns_ + r.left];
    if (row - lines >= r.top)
      std::memcpy(dst, &cells_[std::size_t(row - lines) * columns_ + r.left], width * sizeof(Cell));
    else
      std::fill(dst, dst + width, Cell{' ', attr});
  }
}

void Video::readCells(Cell* out, std::size_t count) const {
  // A count beyond the screen is cut, leaving the rest of out untouched.
  count = std::min(count, cells_.size());
  std::memmove(out, cells_.data(), count * sizeof(Cell));
}

// The filer pushes the text buffer itself as often as a copy of it.
void Video::pushCells(const Cell* in, std::size_t count) {
  count = std::min(count, cells_.size());
  if (in != cells_.data()) std::memmove(cells_.data(), in, count * sizeof(Cell));
}

void Video::showDosScreen(bool shown) {
  dosShown_ = shown;
  if (display_) display_->setDosScreenShown(shown);
}

}  // namespace kd
