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
  if (rows == rows_ && columns == columns_) return;
  std::vector<Cell> next(std::size_t(rows) * columns, kBlank);
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(columns, columns_); ++c)
      next[std::size_t(r) * columns + c] = cells_[std::size_t(r) * columns_ + c];
  cells_.swap(next);
  runs_.clear();  // the filer draws a resized screen again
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

bool operator==(const HostRun& a, const HostRun& b) {
  if (a.row != b.row || a.col != b.col || a.text != b.text || a.cells != b.cells) return false;
  if (a.pieces.size() != b.pieces.size()) return false;
  for (std::size_t i = 0; i < a.pieces.size(); ++i)
    if (a.pieces[i].length != b.pieces[i].length || a.pieces[i].cells != b.pieces[i].cells) return false;
  return true;
}

int Video::writeHostText(int row, int col, int maxCells, std::string_view host, std::uint8_t attr,
                         std::size_t* consumed) {
  if (consumed) *consumed = 0;
  if (row < 0 || row >= rows_ || col < 0 || col >= columns_) return 0;
  maxCells = std::min(maxCells, columns_ - col);
  HostText text(host);
  HostRun run;
  run.row = row;
  run.col = col;
  std::size_t used = 0;
  for (std::size_t i = 0; i < text.pieces().size(); ++i) {
    HostPiece p = text.pieces()[i];
    if (run.width() + p.cells > maxCells) break;
    std::string_view shown = text.piece(i);
    p.offset = std::uint32_t(run.text.size());
    run.text += shown;
    run.pieces.push_back(p);
    used += p.source;
    // What the cells hold: the ASCII of the text, else a mark of the
    // code page's own for a character it is not asked to hold.
    if (static_cast<unsigned char>(shown[0]) < 0x80) {
      for (char c : shown) run.cells.push_back(Cell{std::uint8_t(c), attr});
    } else if (doubleByte_ && p.cells == 2) {
      run.cells.push_back(Cell{0x81, attr});
      run.cells.push_back(Cell{0xAC, attr});
    } else {
      for (int k = 0; k < p.cells; ++k)
        run.cells.push_back(Cell{std::uint8_t(doubleByte_ ? 0xA0 : 0xFE), attr});
    }
  }
  if (consumed) *consumed = used;
  int width = run.width();
  if (width == 0) return 0;
  std::erase_if(runs_, [&](const HostRun& r) {
    return r.row == row && r.col < col + width && col < r.col + r.width();
  });
  std::copy(run.cells.begin(), run.cells.end(), cells_.begin() + std::ptrdiff_t(row) * columns_ + col);
  bool ascii = std::all_of(run.text.begin(), run.text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) runs_.push_back(std::move(run));
  return width;
}

std::vector<HostRun> Video::shownHostRuns() const {
  std::vector<HostRun> shown;
  for (const HostRun& r : runs_) {
    const Cell* at = &cells_[std::size_t(r.row) * columns_ + r.col];
    if (std::equal(r.cells.begin(), r.cells.end(), at)) shown.push_back(r);
  }
  std::sort(shown.begin(), shown.end(), [](const HostRun& a, const HostRun& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  return shown;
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

// Host text moves with the cells of a scroll: a run wholly inside the
// rectangle that stays inside it goes up (by < 0) or down with them and
// takes the place of what was there. Every other run it touches stays
// where it is, hidden while its cells hold something else, so a screen
// put back whole (a popup closed) shows it again.
void scrollRuns(std::vector<HostRun>& runs, const Rect& r, int by) {
  std::vector<HostRun> moved;
  std::erase_if(runs, [&](HostRun& run) {
    bool inside =
        run.row >= r.top && run.row <= r.bottom && run.col >= r.left && run.col + run.width() - 1 <= r.right;
    if (!inside || run.row + by < r.top || run.row + by > r.bottom) return false;
    run.row += by;
    moved.push_back(std::move(run));
    return true;
  });
  for (const HostRun& m : moved)
    std::erase_if(runs, [&](const HostRun& run) {
      return run.row == m.row && run.col < m.col + m.width() && m.col < run.col + run.width();
    });
  for (HostRun& m : moved) runs.push_back(std::move(m));
}

}  // namespace

// INT 10h 06h: lines 0 (or the whole height) blanks the rectangle.
void Video::scrollUp(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
  Rect r = clip(top, left, bottom, right, rows_, columns_);
  if (r.empty()) return;
  if (lines <= 0 || lines > r.height()) lines = r.height();
  scrollRuns(runs_, r, -lines);
  std::size_t width = r.right - r.left + 1;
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
  scrollRuns(runs_, r, lines);
  std::size_t width = r.right - r.left + 1;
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
