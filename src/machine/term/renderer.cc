#include "machine/term/renderer.h"

#include <algorithm>
#include <cstdio>

#include "machine/term/charset.h"
#include "machine/term/cp437.h"
#include "machine/term/sjis.h"

namespace kd {
namespace {

// PC colour numbers (blue 1, green 2, cyan 3, red 4 ...) to ANSI ones.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isWide(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// The last guard: nothing that a terminal could take for a control.
char32_t printable(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return kReplacementChar;
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kReplacementChar;
  return cp;
}

// What the writer knows of the terminal: cursor position and pen.
struct TermState {
  int row = -1, col = -1;  // -1: unknown (after the last column, or at start)
  int attr = -1;           // -1: unknown pen
};

class Writer {
 public:
  Writer(std::string& out, int columns, const TerminalControls& controls)
      : out_(out), columns_(columns), colour_(controls.colour), charset_(controls.charset) {}

  void moveTo(int row, int col, bool inHostText = false) {
    if (uncertain_ && !inHostText) {
      state_.col = -1;
      uncertain_ = false;
    }
    if (state_.row == row && state_.col == col) return;
    char buf[32];
    if (state_.row == row && state_.col >= 0 && col > state_.col)
      std::snprintf(buf, sizeof buf, col - state_.col == 1 ? "\x1b[C" : "\x1b[%dC", col - state_.col);
    else if (state_.row == row && col == 0)
      std::snprintf(buf, sizeof buf, "\r");
    else if (state_.row == row)
      std::snprintf(buf, sizeof buf, "\x1b[%dG", col + 1);
    else if (col == 0)
      std::snprintf(buf, sizeof buf, row == 0 ? "\x1b[H" : "\x1b[%dH", row + 1);
    else
      std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
    out_ += buf;
    state_.row = row;
    state_.col = col;
  }

  void setPen(std::uint8_t attr) {
    if (state_.attr == attr) return;
    if (!colour_) return monochromePen(attr);
    std::string sgr = "\x1b[";
    bool all = state_.attr < 0;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07, blink = attr >> 7;
    int oldFg = state_.attr & 0x0F, oldBg = (state_.attr >> 4) & 0x07, oldBlink = (state_.attr >> 7) & 1;
    auto add = [&](int n) {
      if (sgr.size() > 2) sgr += ';';
      sgr += std::to_string(n);
    };
    if (all) add(0);
    if (all || fg != oldFg) add((fg < 8 ? 30 : 90) + kAnsiColour[fg & 7]);
    if (all || bg != oldBg) add(40 + kAnsiColour[bg]);
    if (blink && (all || !oldBlink)) add(5);
    if (!blink && !all && oldBlink) add(25);
    out_ += sgr + 'm';
    state_.attr = attr;
  }

  // Without colours an attribute is what a monochrome adapter made of it:
  // a background shows as reverse video (the cursor bar, popups, marks by
  // colour), a bright foreground as bold, blink as blink. Each pen starts
  // from a reset, which every terminal knows (vt100 has no 22 or 27).
  void monochromePen(std::uint8_t attr) {
    auto look = [](int a) {
      bool reverse = (a & 0x70) != 0;
      return (reverse ? 1 : 0) | (!reverse && (a & 0x08) ? 2 : 0) | (a & 0x80 ? 4 : 0);
    };
    int before = state_.attr;
    state_.attr = attr;
    int now = look(attr);
    if (before >= 0 && look(before) == now) return;
    out_ += "\x1b[0";
    if (now & 1) out_ += ";7";
    if (now & 2) out_ += ";1";
    if (now & 4) out_ += ";5";
    out_ += 'm';
  }

  // After a narrow pair the column is not known (the terminal may draw it
  // in two columns after all): the next glyph moves there absolutely.
  void glyph(int row, const Glyph& g) {
    moveTo(row, g.col, !g.host.empty());
    setPen(g.attr);
    if (!g.host.empty()) {
      hostGlyph(g);
      return;
    }
    char32_t cp = printable(g.codePoint);
    appendInCharset(out_, cp, charset_);
    // A pair the character set cannot show as one wide character fills
    // both of its cells.
    bool wideShown = charset_.isUtf8() && cp != kReplacementChar;
    if (g.cells == 2 && !g.narrowPair && !wideShown) appendInCharset(out_, cp, charset_);
    if (g.narrowPair) {
      state_.col = -1;
      return;
    }
    state_.col = g.col + g.cells < columns_ ? g.col + g.cells : -1;
    if (state_.col < 0) state_.row = -1;
  }

  // Host text is printable UTF-8 already (HostText). A terminal may give
  // a character other cells than it should take: what follows host text
  // that is not ASCII is placed by an absolute move.
  void hostGlyph(const Glyph& g) {
    if (!charset_.isUtf8()) {
      out_ += textInCharset(g.host, g.cells, charset_);  // a byte a column, so the column is known
    } else {
      out_ += g.host;
      if (static_cast<unsigned char>(g.host[0]) >= 0x80) uncertain_ = true;
    }
    state_.col = g.col + g.cells < columns_ ? g.col + g.cells : -1;
    if (state_.col < 0) state_.row = -1;
  }

  void assumeAt(int row, int col) {
    state_.row = row;
    state_.col = col;
  }
  const TermState& state() const { return state_; }

 private:
  std::string& out_;
  int columns_;
  bool colour_;
  Charset charset_;
  TermState state_;
  bool uncertain_ = false;  // the column after host text is the terminal's guess
};

Glyph glyphAt(const Frame& f, int row, int col) {
  const Cell& c = f.at(row, col);
  if (!f.doubleByte) return {col, 1, cp437ToUnicode(c.ch), c.attr};
  if (isSjisLead(c.ch) && col + 1 < f.columns) {
    std::uint8_t trail = f.at(row, col + 1).ch;
    if (isSjisTrail(trail)) {
      // A pair code page 932 has no character for shows as two
      // replacement characters, one a cell.
      auto cp = sjisPairToUnicode(c.ch, trail);
      return cp ? Glyph{col, 2, *cp, c.attr, !isWide(*cp)} : Glyph{col, 2, kReplacementChar, c.attr};
    }
  }
  return {col, 1, sjisSingleToUnicode(c.ch), c.attr};
}

bool sameGlyph(const Glyph& a, const Glyph& b) {
  return a.col == b.col && a.cells == b.cells && a.codePoint == b.codePoint && a.attr == b.attr &&
         a.host == b.host;
}

// The host runs of one row: a range of the frame's sorted runs.
std::pair<std::size_t, std::size_t> runsOfRow(const Frame& f, int row) {
  auto byRow = [](const HostRun& r, int row) { return r.row < row; };
  auto first = std::lower_bound(f.hostRuns.begin(), f.hostRuns.end(), row, byRow);
  auto last = first;
  while (last != f.hostRuns.end() && last->row == row) ++last;
  return {std::size_t(first - f.hostRuns.begin()), std::size_t(last - f.hostRuns.begin())};
}

bool sameRuns(const Frame& a, const Frame& b, int row) {
  auto [a0, a1] = runsOfRow(a, row);
  auto [b0, b1] = runsOfRow(b, row);
  return a1 - a0 == b1 - b0 &&
         std::equal(a.hostRuns.begin() + std::ptrdiff_t(a0), a.hostRuns.begin() + std::ptrdiff_t(a1),
                    b.hostRuns.begin() + std::ptrdiff_t(b0));
}

// Unchanged glyphs between the cursor and the next change are cheaper to
// send again than a cursor move when they are few and in the current pen.
bool bridgeGap(Writer& w, int row, const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to) {
  const TermState& s = w.state();
  if (s.row != row || s.col < 0 || to - from > 3) return false;
  if (from >= to || glyphs[from].col != s.col) return false;
  for (std::size_t i = from; i < to; ++i)
    if (glyphs[i].cells != 1 || glyphs[i].attr != s.attr || !glyphs[i].host.empty() ||
        printable(glyphs[i].codePoint) >= 0x80)
      return false;
  for (std::size_t i = from; i < to; ++i) w.glyph(row, glyphs[i]);
  return true;
}

bool sameRow(const Frame& a, const Frame& b, int row) {
  auto from = static_cast<std::ptrdiff_t>(row) * a.columns;
  return std::equal(a.cells.begin() + from, a.cells.begin() + from + a.columns, b.cells.begin() + from) &&
         sameRuns(a, b, row);
}

// A row with narrow pairs, before or now, is drawn whole: the blank of a
// pair goes out before its character.
void renderWholeRow(Writer& w, const std::vector<Glyph>& glyphs, int row) {
  for (const Glyph& g : glyphs) w.glyph(row, g);
}

void renderRow(Writer& w, const Frame* last, const Frame& next, int row) {
  // Rows are drawn each on its own, so a row whose cells are all as they
  // were sends nothing: most frames change a line or two, or the clock.
  if (last && sameRow(*last, next, row)) return;
  std::vector<Glyph> now = rowGlyphs(next, row);
  if (hasNarrowPair(now) || (last && hasNarrowPair(rowGlyphs(*last, row)))) {
    renderWholeRow(w, terminalRow(std::move(now)), row);
    return;
  }
  std::vector<int> before(next.columns, -1);
  std::vector<Glyph> old;
  if (last) {
    old = rowGlyphs(*last, row);
    for (std::size_t i = 0; i < old.size(); ++i) before[old[i].col] = static_cast<int>(i);
  }
  std::size_t unchangedFrom = 0;
  bool inGap = false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    int j = before[now[i].col];
    if (j >= 0 && sameGlyph(old[j], now[i])) {
      if (!inGap) unchangedFrom = i;
      inGap = true;
      continue;
    }
    if (inGap) bridgeGap(w, row, now, unchangedFrom, i);
    inGap = false;
    w.glyph(row, now[i]);
  }
}

void appendPalette(std::string& out, std::uint8_t value) {
  if (value == 0) {
    out += "\x1b]104;0\x07";
    return;
  }
  // EGA palette value: bits 0-2 the 2/3 blue, green, red; bits 3-5 the 1/3.
  auto level = [&](int hi, int lo) { return ((value >> hi) & 1) * 0xAA + ((value >> lo) & 1) * 0x55; };
  char buf[40];
  std::snprintf(buf, sizeof buf, "\x1b]4;0;rgb:%02x/%02x/%02x\x07", level(2, 5), level(1, 4), level(0, 3));
  out += buf;
}

void renderCursor(Writer& w, std::string& out, const Frame* last, const Frame& next,
                  const TerminalControls& controls) {
  bool onScreen = next.cursorRow >= 0 && next.cursorRow < next.rows && next.cursorCol >= 0 &&
                  next.cursorCol < next.columns;
  CursorLook look = onScreen ? cursorLook(next.cursorShape) : CursorLook::Hidden;
  CursorLook before = CursorLook::Hidden;
  bool known = false;
  if (last) {
    bool lastOn = last->cursorRow >= 0 && last->cursorRow < last->rows && last->cursorCol >= 0 &&
                  last->cursorCol < last->columns;
    before = lastOn ? cursorLook(last->cursorShape) : CursorLook::Hidden;
    known = true;
  }
  if (look == CursorLook::Hidden) {
    if (!known || before != CursorLook::Hidden) out += controls.hideCursor;
    return;
  }
  w.moveTo(next.cursorRow, next.cursorCol);
  // Showing comes first: some terminals' "show" also resets the shape.
  bool show = !known || before == CursorLook::Hidden;
  if (show) out += controls.showCursor;
  if (show || before != look)
    out += look == CursorLook::Block ? controls.blockCursor : controls.underlineCursor;
}

}  // namespace

Frame Frame::of(const Video& video) {
  Frame f;
  f.rows = video.rows();
  f.columns = video.columns();
  f.cells.assign(video.cells(), video.cells() + f.rows * f.columns);
  f.cursorRow = video.cursorRow();
  f.cursorCol = video.cursorCol();
  f.cursorShape = video.cursorShape();
  f.doubleByte = video.doubleByte();
  f.palette0 = video.palette0();
  f.hostRuns = video.shownHostRuns();
  return f;
}

CursorLook cursorLook(std::uint16_t shape) {
  if (shape & 0x2000) return CursorLook::Hidden;
  int start = (shape >> 8) & 0x1F;
  return start <= 2 ? CursorLook::Block : CursorLook::Underline;
}

std::vector<Glyph> rowGlyphs(const Frame& frame, int row) {
  std::vector<Glyph> glyphs;
  glyphs.reserve(frame.columns);
  auto [run, runsEnd] = runsOfRow(frame, row);
  for (int col = 0; col < frame.columns;) {
    if (run < runsEnd && frame.hostRuns[run].col == col) {
      const HostRun& r = frame.hostRuns[run++];
      for (const HostPiece& p : r.pieces) {
        std::string_view text = std::string_view(r.text).substr(p.offset, p.length);
        glyphs.push_back(Glyph{col, p.cells, ' ', r.cells[std::size_t(col - r.col)].attr, false, text});
        col += p.cells;
      }
      continue;
    }
    Glyph g = glyphAt(frame, row, col);
    // A pair never reaches into host text: the lead byte shows alone.
    if (g.cells == 2 && run < runsEnd && frame.hostRuns[run].col == col + 1)
      g = Glyph{col, 1, sjisSingleToUnicode(frame.at(row, col).ch), g.attr};
    glyphs.push_back(g);
    col += g.cells;
  }
  return glyphs;
}

bool hasNarrowPair(const std::vector<Glyph>& glyphs) {
  return std::any_of(glyphs.begin(), glyphs.end(), [](const Glyph& g) { return g.narrowPair; });
}

std::vector<Glyph> terminalRow(std::vector<Glyph> glyphs) {
  if (!hasNarrowPair(glyphs)) return glyphs;
  std::vector<Glyph> out;
  out.reserve(glyphs.size() + 8);
  for (const Glyph& g : glyphs) {
    if (!g.narrowPair) {
      out.push_back(g);
      continue;
    }
    // The blank goes out first: a terminal that draws the character in two
    // columns after all covers it, and the row is in step either way.
    out.push_back({g.col + 1, 1, ' ', g.attr, false});
    Glyph shown = g;
    shown.cells = 1;
    out.push_back(shown);
  }
  return out;
}

std::string renderFrame(const Frame* last, const Frame& next, const TerminalControls& controls) {
  std::string out;
  out.reserve(last ? 256 : std::size_t(next.rows) * next.columns * 2);
  if (last &&
      (last->rows != next.rows || last->columns != next.columns || last->doubleByte != next.doubleByte))
    last = nullptr;
  if (controls.palette && controls.colour && (last ? last->palette0 != next.palette0 : next.palette0 != 0))
    appendPalette(out, next.palette0);
  Writer w(out, next.columns, controls);
  if (!last) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    w.assumeAt(0, 0);
  } else if (cursorLook(last->cursorShape) != CursorLook::Hidden && last->cursorRow >= 0 &&
             last->cursorRow < last->rows && last->cursorCol >= 0 && last->cursorCol < last->columns) {
    w.assumeAt(last->cursorRow, last->cursorCol);  // where the last frame left it
  }
  for (int row = 0; row < next.rows; ++row) renderRow(w, last, next, row);
  renderCursor(w, out, last, next, controls);
  return out;
}

}  // namespace kd
