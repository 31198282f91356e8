/*
 * Turns host bytes into text a terminal can draw, along with a count of the cells it takes. The
 * HostText constructor makes one pass from left to right: printable ASCII is taken at once, other
 * bytes go through decode, unsafe and hostCharCells, and the outcome is a new piece, a longer last
 * piece or escapes. The free functions at the end build a temporary HostText and add up its
 * pieces, so measuring and cutting follow the same rules as drawing.
 */
#include "machine/bios/host_text.h"

namespace kd {

namespace {

// Both ends belong to the range, so a single code point is written with first equal to last.
struct Range {
  char32_t first, last;
};

bool inRanges(char32_t cp, const Range* ranges, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (cp >= ranges[i].first && cp <= ranges[i].last) return true;
  return false;
}

// Marks drawn over the character before them.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x0900, 0x0902}, {0x093C, 0x093C},   {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1160, 0x11FF},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200D}, {0x20D0, 0x20FF},   {0x302A, 0x302F},
    {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
};

// East Asian wide and full-width characters, and the emoji that terminals
// draw in two cells.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},
    {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},
    {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},
    {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

// Characters a terminal would take for a control, or that reorder, hide
// or break the text around them: shown as escapes of their bytes.
bool unsafe(char32_t cp) {
  // The mask test catches the last two code points of every plane, which are noncharacters:
  // 0x1FFFE and 0x1FFFF both give 0xFFFE.
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
         (cp >= 0xE0000 && cp <= 0xE007F);
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of the valid UTF-8 sequence at i, and its length; 0 when
// the bytes there are not one (overlong forms and surrogates refused).
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  // C0 and C1 could only start overlong forms and F5 upwards would pass 0x10FFFF, so they get
  // length 0 like a stray continuation byte.
  std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  // This must come before b(k) reads further: E6 97 at the end of the text needs three bytes and
  // has two.
  if (n == 0 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if (!continuation(b(k))) return 0;
  // The second byte decides the four edge cases: after E0 a value below 0x800, after ED a
  // surrogate, after F0 a value below 0x10000, after F4 one above 0x10FFFF.
  if (n == 3 && c == 0xE0 && b(1) < 0xA0) return 0;
  if (n == 3 && c == 0xED && b(1) >= 0xA0) return 0;
  if (n == 4 && c == 0xF0 && b(1) < 0x90) return 0;
  if (n == 4 && c == 0xF4 && b(1) >= 0x90) return 0;
  // The lead byte's payload bits come first, then six from each continuation byte: C3 A9 gives 3,
  // then 3 * 64 + 0x29 = 0xE9.
  cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(k) & 0x3F);
  return n;
}

}  // namespace

int hostCharCells(char32_t cp) {
  if (cp < 0x300) return 1;
  // Marks are looked up first because the tables overlap: 0x3099 lies in a wide range too, and
  // must count 0 cells, not 2.
  if (inRanges(cp, kCombining, std::size(kCombining))) return 0;
  return inRanges(cp, kWide, std::size(kWide)) ? 2 : 1;
}

HostText::HostText(std::string_view host) {
  shown_.reserve(host.size());
  pieces_.reserve(host.size());
  auto add = [&](std::string_view text, std::size_t source, int cells) {
    // The offset is the length of shown_ before the text is appended, so the piece has to be
    // recorded first.
    pieces_.push_back(HostPiece{std::uint32_t(shown_.size()), std::uint16_t(text.size()),
                                std::uint16_t(source), std::uint8_t(cells)});
    shown_ += text;
    cells_ += cells;
  };
  auto escape = [&](unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char text[4] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    add(std::string_view(text, 4), 1, 4);
    // An escape is ASCII itself, but it no longer matches the host byte it stands for, so the flag
    // is cleared.
    ascii_ = false;
  };
  bool afterCharacter = false;  // a mark may combine with the last piece
  for (std::size_t i = 0; i < host.size();) {
    auto c = static_cast<unsigned char>(host[i]);
    if (c >= 0x20 && c < 0x7F) {
      add(host.substr(i, 1), 1, 1);
      afterCharacter = true;
      ++i;
      continue;
    }
    char32_t cp = 0;
    // A control code or 0x7F also gets n = 0 here and is escaped below as a single byte.
    std::size_t n = c < 0x80 ? 0 : decode(host, i, cp);
    if (n == 0 || unsafe(cp)) {
      for (std::size_t k = 0; k < (n ? n : 1); ++k) escape(static_cast<unsigned char>(host[i + k]));
      // A mark that follows an escape must not join it, so it is escaped in turn.
      afterCharacter = false;
      i += n ? n : 1;
      continue;
    }
    ascii_ = false;
    int cells = hostCharCells(cp);
    if (cells == 0 && afterCharacter) {
      // The last piece ends where shown_ ends, so appending the mark keeps it contiguous. Its
      // cells stay as they are: "e" with CC 81 becomes length 3, source 3, one cell.
      HostPiece& last = pieces_.back();
      shown_ += host.substr(i, n);
      last.length = std::uint16_t(last.length + n);
      last.source = std::uint16_t(last.source + n);
    } else if (cells == 0) {
      for (std::size_t k = 0; k < n; ++k) escape(static_cast<unsigned char>(host[i + k]));
    } else {
      add(host.substr(i, n), n, cells);
      afterCharacter = true;
    }
    i += n;
  }
}

int hostTextCells(std::string_view host) { return HostText(host).cells(); }

std::size_t hostTextFitting(std::string_view host, int cells, int* cellsUsed) {
  HostText t(host);
  std::size_t bytes = 0;
  int used = 0;
  for (const HostPiece& p : t.pieces()) {
    // Stops at the first piece that does not fit, even if a later one would, so the result is a
    // prefix: three wide characters in 5 cells give 6 bytes and 4 cells.
    if (used + p.cells > cells) break;
    used += p.cells;
    bytes += p.source;
  }
  if (cellsUsed) *cellsUsed = used;
  return bytes;
}

std::size_t hostTextTail(std::string_view host, int cells) {
  HostText t(host);
  std::size_t bytes = host.size();
  int used = 0;
  for (std::size_t i = t.pieces().size(); i-- > 0;) {
    const HostPiece& p = t.pieces()[i];
    if (used + p.cells > cells) break;
    used += p.cells;
    // Walks back from the end: with three wide characters of 3 bytes and 5 cells, 9 drops to 6,
    // then 3, and the tail starts at byte 3. If nothing fits, the result is host.size().
    bytes -= p.source;
  }
  return bytes;
}

}  // namespace kd
