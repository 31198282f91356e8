/*
 * Draws the filer's screen: SetUpGeometry turns the screen size into two frames, and the drawing
 * functions open a console window on part of it, set a colour and write. DrawWindow draws the
 * border first, then the path and status lines over its top and bottom rows, then the list, where
 * DrawLine picks each entry's text and colour. The open window, cursor and colour are shared
 * through the Console, so a helper such as DrawFrame works in whatever window is open. Where text
 * fills its last row to the edge, the window is one row taller, or it would scroll.
 */
#include "console/window_display.h"

#include <algorithm>
#include <string>

#include "base/double_byte.h"
#include "base/path.h"
#include "console/screen.h"
#include "machine/bios/host_text.h"
#include "machine/bios/video.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/listings.h"
#include "model/settings.h"

namespace kd {

namespace {

std::uint16_t Number(const Console& screen, int n) { return screen.settings.number(n); }
bool Switch(const Console& screen, int s) { return screen.settings.on(s); }

// Marks show by colour only where colours show: in the monochrome
// adapter's mode a marked entry keeps its "*".
bool MarksByColour(const Console& screen) {
  return Switch(screen, sw::MarkByColour) && screen.state.startVideoMode != kMonochromeTextMode;
}

Window CurrentWindowOf(const WindowDisplay& v) { return Window(v.state.currentWindow); }

// FrameChars in the order top left, top, top right, left, right, bottom
// left, bottom, bottom right; a short option string leaves blanks.
char FrameChar(const Console& screen, int i) {
  const PStr<79>& chars = screen.settings.option(opt::FrameChars);
  return std::size_t(i) < chars.size() ? chars[i] : ' ';
}

// A count below zero, from a window narrower than two columns, is taken as no middle part.
void WriteRun(Console& screen, char left, char middle, int count, char right) {
  WriteChar(screen, left);
  WriteText(screen, std::string(std::max(count, 0), middle));
  WriteChar(screen, right);
}

// A frame of blanks: what is left of a frame when frames are switched off.
void BlankFrame(Console& screen) {
  int w = screen.state.window.width(), h = screen.state.window.height();
  MoveTo(screen, 1, 1);
  WriteSpaces(screen, w);
  for (int row = 2; row <= h - 2; ++row) {
    MoveTo(screen, 1, row);
    WriteChar(screen, ' ');
    MoveTo(screen, w, row);
    WriteChar(screen, ' ');
  }
  MoveTo(screen, 1, h - 1);
  WriteSpaces(screen, w);
}

// Keeps only the last two digits, so a value of 100 or more loses its hundreds.
void AppendTwoDigits(std::string& s, unsigned v) {
  s.push_back(static_cast<char>('0' + v / 10 % 10));
  s.push_back(static_cast<char>('0' + v % 10));
}

// Unpacks a DOS date: seven bits of years since 1980, four of month, five of day. 5A21h is year
// 45, month 1, day 1 and gives "25-01-01".
std::string DateText(std::uint16_t date) {
  std::string s;
  AppendTwoDigits(s, (1980 + ((date >> 9) & 0x7F)) % 100);
  s.push_back('-');
  AppendTwoDigits(s, (date >> 5) & 0x0F);
  s.push_back('-');
  AppendTwoDigits(s, date & 0x1F);
  return s;
}

// Unpacks a DOS time, whose low five bits count steps of two seconds. 6C4Fh is 13, 34 and 15 and
// gives "13:34:30".
std::string TimeText(std::uint16_t time) {
  std::string s;
  AppendTwoDigits(s, (time >> 11) & 0x1F);
  s.push_back(':');
  AppendTwoDigits(s, (time >> 5) & 0x3F);
  s.push_back(':');
  AppendTwoDigits(s, (time & 0x1F) * 2);
  return s;
}

std::string Fit(std::string_view s, std::size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// Twelve cells in each case. The two special entries are tested first, because ".." would
// otherwise be split at its first dot; "A.TXT" becomes "A", seven blanks and ".TXT".
std::string NameField(std::string_view name) {
  if (name.starts_with("..")) return Fit(tr("[ parent  ] "), 12);
  if (name.starts_with("*")) return Fit(tr("[ current ] "), 12);
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  return Fit(base, 8) + Fit(ext, 4);
}

// A clear bit turns its letter into "_", so a read-only file with the archive bit gives "r__a".
std::string AttributeLetters(std::uint8_t a) {
  std::string s = "rhsa";
  const std::uint8_t bits[4] = {attr::ReadOnly, attr::Hidden, attr::System, attr::Archive};
  for (int i = 0; i < 4; ++i)
    if (!(a & bits[i])) s[i] = '_';
  return s;
}

// The status line in kBytes; a disk too large for the window's width
// counts in MBytes or GBytes, so the figures stay whole and true.
std::string StatusText(const WindowListing& l, int width) {
  static constexpr struct {
    std::int64_t divisor;
    std::string_view unit;
  } kUnits[] = {{1000, "kBytes"}, {1000000, "MBytes"}, {1000000000, "GBytes"}};
  std::string s;
  for (const auto& u : kUnits) {
    s = std::to_string(l.fileCount) + "files(" + std::to_string(l.allocatedBytes / u.divisor) +
        std::string(u.unit) + ")" + std::to_string(l.diskFree / u.divisor) + std::string(u.unit) + " free";
    // Stops at the first unit that fits. The units are decimal: 2,500,000,000 bytes free count as
    // 2500000kBytes, then 2500MBytes, then 2GBytes. If even the last is too long, the end is cut
    // off below.
    if (int(s.size()) <= width) break;
  }
  return s.substr(0, std::max(width, 0));
}

// Both forms are 33 characters long. The one for 33 columns or fewer has the words at the front,
// so cutting takes the dashes first.
std::string EndOfDirText(int width) {
  if (width > 33) return " ---- [ end of dir ] ------------" + std::string(width - 33, ' ');
  return std::string(std::string_view(" [ end of dir ] -----------------").substr(0, std::max(width, 0)));
}

// Flips one reverse bit, so an ordinary colour becomes a bar and one already reversed becomes
// plain: 0Fh turns into 2Fh, and 22h into 02h.
std::uint16_t CursorBar(const Console& screen, std::uint16_t colour) {
  return colour ^ (Switch(screen, sw::CursorType) ? 0x40 : 0x20);
}

void ListLineWindow(Console& screen, Window w) {
  const WindowFrame& fr = screen.state.frameOf(w);
  SetWindow(screen, fr.x1 + 1, fr.y1 + 1, fr.x2 - 1, fr.y2);
}

// --- The long-name view ----------------------------------------------------

// The columns after the name: a blank and the size field, the date, the
// time with its seconds, the attribute letters.
constexpr int kSizeCells = 8, kDateCells = 10, kTimeCells = 7, kSecondsCells = 3, kAttributeCells = 6;

// The pieces must add up to the cell constants above, which LongLineFor counts with: a blank and
// seven for the size, two blanks and eight for the date, two and five for the time, three more for
// seconds, two and four for the letters. The date is in the upper half of e.time.
void AppendLongDetails(std::string& s, const FileEntry& e, const LongLineLayout& layout) {
  s.push_back(' ');
  if (e.attr & attr::Volume) {
    s += "  <VOL>";
  } else if (e.attr & attr::Directory) {
    s += "  <DIR>";
  } else {
    s += SizeField(e.size);
  }
  if (layout.date) s += "  " + DateText(std::uint16_t(e.time >> 16));
  if (layout.time) s += "  " + TimeText(std::uint16_t(e.time)).substr(0, layout.seconds ? 8 : 5);
  if (layout.attributes) s += "  " + AttributeLetters(e.attr);
}

// DOS text of a name cut to `cells` cells, "~" in the last when it was
// cut; never half of a double-byte character.
std::string CutName(std::string_view text, int cells, bool doubleByte) {
  if (int(text.size()) <= cells) return Fit(text, std::size_t(cells));
  std::size_t keep = std::size_t(std::max(cells - 1, 0));
  // The dropped half leaves one cell empty; the resize below fills it with a blank, so "~" stays
  // in the last cell.
  if (doubleByte && keep > 0 && !IsCharBoundary(text, keep)) --keep;
  std::string out(text.substr(0, keep));
  out.resize(std::size_t(std::max(cells - 1, 0)), ' ');
  if (cells > 0) out.push_back('~');
  return out;
}

// The name column of one entry in the long-name view, `cells` wide.
void WriteLongName(const WindowDisplay& v, Window w, const FileEntry& e, int cells) {
  Console& screen = v.screen;
  std::string_view name = e.name.view();
  const HostNames& names = v.listings.hostNamesOf(w).names;
  // The special entries and those with no host name are shown from the DOS name. The others use
  // their stored DOS text if there is one, and else the host name itself.
  if (name.starts_with("..") || name.starts_with("*") || !names.has(e.hostName)) {
    std::string shown = name.starts_with("..")  ? std::string(tr("[ parent  ] "))
                        : name.starts_with("*") ? std::string(tr("[ current ] "))
                                                : DisplayForm(screen, v.longNames, name);
    WriteText(screen, CutName(shown, cells, screen.doubleByte));
    return;
  }
  if (std::string_view text = names.text(e.hostName); !text.empty()) {
    WriteText(screen, CutName(text, cells, screen.doubleByte));
    return;
  }
  std::string_view host = names.host(e.hostName);
  int used = hostTextCells(host);
  bool cut = used > cells;
  // One cell is kept for the "~", and used now counts the cells of the shortened text. With 10
  // cells and only two-cell characters, 8 are used, then come one blank and the "~".
  if (cut) host = host.substr(0, hostTextFitting(host, cells - 1, &used));
  WriteHostText(screen, host);
  WriteSpaces(screen, cells - used - (cut ? 1 : 0));
  if (cut) WriteChar(screen, '~');
}

void DrawLongLine(const WindowDisplay& v, Window w, const FileEntry& e, int width) {
  LongLineLayout layout = LongLineFor(width);
  bool markShown = !(MarksByColour(v.screen) && e.mark == 1);
  WriteChar(v.screen, e.mark == 1 && markShown ? '*' : ' ');
  WriteLongName(v, w, e, layout.nameCells);
  std::string details;
  AppendLongDetails(details, e, layout);
  // Mark, name and details together fill exactly width cells, so nothing of an older line stays
  // behind.
  WriteText(v.screen, Fit(details, std::size_t(std::max(width - 1 - layout.nameCells, 0))));
}

}  // namespace

// The title box takes rows 1 to 5, so both frames start at row 6. On 80 by 25 they are columns 1
// to 40 and 41 to 80, rows 6 to 24; an odd column goes to window 2.
WindowFrame FrameFor(Window window, int rows, int columns) {
  if (window == kWindow2) return WindowFrame{columns / 2 + 1, 6, columns, rows - 1};
  return WindowFrame{1, 6, columns / 2, rows - 1};
}

void SetUpGeometry(Console& screen) {
  ConsoleState& c = screen.state;
  c.rows = screen.video.dataRowsMinusOne() + 1;
  c.columns = screen.video.dataColumns();
  c.frame[0] = FrameFor(kWindow1, c.rows, c.columns);
  c.frame[1] = FrameFor(kWindow2, c.rows, c.columns);
}

int ListRows(const ConsoleState& console, Window w) {
  const WindowFrame& fr = console.frameOf(w);
  return fr.y2 - fr.y1 - 2;
}

bool ScreenLargeEnough(int rows, int columns) {
  return rows >= kMinScreenRows && columns >= kMinScreenColumns;
}

// The bottom border goes on the last row but one: its right corner fills the row and moves the
// cursor on, which would scroll the box if no row followed. The inside is left as it is.
void DrawFrame(Console& screen) {
  int w = screen.state.window.width(), h = screen.state.window.height();
  MoveTo(screen, 1, 1);
  WriteRun(screen, FrameChar(screen, 0), FrameChar(screen, 1), w - 2, FrameChar(screen, 2));
  for (int row = 2; row <= h - 2; ++row) {
    MoveTo(screen, 1, row);
    WriteChar(screen, FrameChar(screen, 3));
    MoveTo(screen, w, row);
    WriteChar(screen, FrameChar(screen, 4));
  }
  MoveTo(screen, 1, h - 1);
  WriteRun(screen, FrameChar(screen, 5), FrameChar(screen, 6), w - 2, FrameChar(screen, 7));
}

void DrawTitle(Console& screen) {
  int c = screen.state.columns;
  SetWindow(screen, 1, 1, c, 6);
  SetColour(screen, Number(screen, num::FrameColour));
  DrawFrame(screen);
  MoveTo(screen, 5, 1);
  WriteText(screen, "<<");
  SetColour(screen, Number(screen, num::TitleColour));
  WriteText(screen, " the Zorva's Filer Version 2.57x ");
  SetColour(screen, Number(screen, num::FrameColour));
  WriteText(screen, ">>");
  SetColour(screen, Number(screen, num::TitleColour));
  // The text is cut to 21 characters and so ends at column c - 3, inside the bottom border.
  MoveTo(screen, c - 23, 5);
  WriteText(screen, std::string_view(tr(" on a POSIX terminal ")).substr(0, 21));
  SetColour(screen, Number(screen, num::TextColour));
}

void DrawWindow(const WindowDisplay& v, Window w) {
  Console& screen = v.screen;
  const WindowFrame& fr = screen.state.frameOf(w);
  SetWindow(screen, fr.x1, fr.y1, fr.x2, fr.y2 + 1);
  std::uint16_t border = Number(screen, num::WindowFrameColour);
  // A window frame colour of C0h or more is not used; the title box's frame colour takes its
  // place.
  SetColour(screen, border < 0xC0 ? border : Number(screen, num::FrameColour));
  if (Switch(screen, sw::WindowFrames)) {
    DrawFrame(screen);
  } else {
    BlankFrame(screen);
  }
  DrawPathLine(v, w);
  DrawStatusLine(v, w);
  DrawList(v, w);
}

namespace {

// In the long-name view a directory whose names the single-byte code page
// cannot show as the terminal does is named by its host names, as its
// entries are. (The DOS/V path line keeps its own form, a blank beside
// each character of two cells the terminal draws in one.)
bool DrawHostPathLine(const WindowDisplay& v, const WindowState& ws, int width) {
  Console& screen = v.screen;
  if (!v.longNames || !Switch(screen, sw::LongNameView) || screen.doubleByte) return false;
  std::string_view mask = ws.mask.view();
  // The mask holds code page bytes and is joined to host text below, so only plain ASCII can go
  // this way. Returning false makes DrawPathLine draw its own form.
  if (std::any_of(mask.begin(), mask.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return false;
  std::string dir = ws.path.str();
  // "C:\DATA\" loses its last backslash because one is added before the mask; a three-character
  // root such as "C:\" keeps it.
  if (dir.size() > 3 && dir.back() == '\\') dir.pop_back();
  Dos::Readable r;
  if (!ok(v.dos.readablePath(dir, r)) || !r.host) return false;
  std::string text = r.text + "\\" + std::string(mask);
  if (Switch(screen, sw::SlashSeparators)) std::replace(text.begin(), text.end(), '\\', '/');
  if (hostTextCells(text) > width - 4)
    text = text.substr(0, 2) + "~" + text.substr(hostTextTail(text, width - 6));
  MoveTo(screen, 3, 1);
  WriteHostText(screen, text);
  return true;
}

}  // namespace

void DrawPathLine(const WindowDisplay& v, Window w) {
  Console& screen = v.screen;
  const WindowFrame& fr = screen.state.frameOf(w);
  int width = fr.x2 - fr.x1 + 1;
  SetWindow(screen, fr.x1, fr.y1, fr.x2, fr.y2 + 1);
  const WindowState& ws = v.state.win(w);
  std::uint16_t colour = Number(screen, num::PathColour);
  // The bit flipped here reverses the path's colour when this window stands in the exit path.
  if (ws.path == v.state.exitPath.view()) colour ^= 0x20;
  SetColour(screen, colour);
  if (DrawHostPathLine(v, ws, width)) return;
  std::string s =
      DisplayForm(screen, v.longNames, LongPathForm(v.dos, v.longNames, ws.path.view()) + ws.mask.str());
  MoveTo(screen, 3, 1);
  WriteText(screen, ShortenedPath(s, width, screen.doubleByte));
}

void DrawStatusLine(const WindowDisplay& v, Window w) {
  Console& screen = v.screen;
  const WindowFrame& fr = screen.state.frameOf(w);
  // Two rows are opened because the status text may fill the whole width of the first.
  SetWindow(screen, fr.x1, fr.y2, fr.x2, fr.y2 + 1);
  SetColour(screen, Number(screen, num::PathColour));
  MoveTo(screen, 1, 1);
  WriteText(screen, StatusText(v.listings.of(w), fr.x2 - fr.x1 + 1));
}

// The cursor's row is drawn twice in the current window, plain and then with the bar; the other
// window shows no bar.
void DrawList(const WindowDisplay& v, Window w) {
  for (int i = 1; i <= ListRows(v.screen.state, w) + 1; ++i) DrawLine(v, false, w, i);
  if (w == CurrentWindowOf(v)) DrawCursorLine(v, true);
}

void DrawLine(const WindowDisplay& v, bool highlight, Window w, int i) {
  Console& screen = v.screen;
  const WindowFrame& fr = screen.state.frameOf(w);
  int width = fr.x2 - fr.x1 - 2;
  ListLineWindow(screen, w);
  MoveTo(screen, 1, i);
  const WindowListing& l = v.listings.of(w);
  int n = l.top + i;
  if (n <= l.count) {
    v.listings.map();
    const FileEntry& e = Entry(v.listings, w, n);
    if (Switch(screen, sw::LongNameView)) {
      SetColour(screen, EntryColour(screen, e, highlight));
      DrawLongLine(v, w, e, std::max(width, 0));
      WriteChar(screen, ' ');
      SetColour(screen, Number(screen, num::TextColour));
      return;
    }
    // Wider windows than the entry text get blanks, so no old text stays.
    std::string text = Fit(DisplayForm(screen, v.longNames, EntryText(e)), std::max(width, 0));
    // EntryText puts "*" on a marked entry, so it is wiped here when the colour already shows the
    // mark.
    if (MarksByColour(screen) && e.mark == 1 && !text.empty()) text[0] = ' ';
    SetColour(screen, EntryColour(screen, e, highlight));
    WriteText(screen, text);
  } else if (n == l.count + 1) {
    SetColour(screen, EndOfDirColour(screen, highlight));
    WriteText(screen, EndOfDirText(width));
  } else {
    WriteSpaces(screen, width);
  }
  // This last cell still has the line's colour, so the bar reaches the window's edge. The text
  // colour is then set again because blank lines set none and take whatever is current.
  WriteChar(screen, ' ');
  SetColour(screen, Number(screen, num::TextColour));
}

// With on false the same row is drawn plain, which takes the bar away; do that before the cursor
// row or the current window changes.
void DrawCursorLine(const WindowDisplay& v, bool on) {
  Window w = CurrentWindowOf(v);
  DrawLine(v, on, w, v.state.win(w).cursorRow());
}

void OpenMessageArea(Console& screen) {
  // Held rows come off the bottom: with one held, the area is rows 2 and 3.
  SetWindow(screen, 2, 2, screen.state.columns - 1, 4 - screen.state.messageRowsHeld);
}

void ClearMessageArea(Console& screen) {
  OpenMessageArea(screen);
  ClearArea(screen);
}

void OpenScreenFrom(Console& screen, int y) {
  SetWindow(screen, 1, y, screen.state.columns, screen.state.rows);
}

void ClearScreenFrom(Console& screen, int y) {
  OpenScreenFrom(screen, y);
  ClearArea(screen);
}

// Clears the inside, draws the border over rows 6 to 22, and leaves a window whose first row is
// the top border, where the title goes. SetWindow ignores a rectangle off the screen, so the box
// needs 23 rows.
void OpenPopup(Console& screen, Window w) {
  screen.state.popupWindow = w;
  const WindowFrame& fr = screen.state.frameOf(w);
  SetColour(screen, Number(screen, num::TextColour));
  SetWindow(screen, fr.x1 + 1, 7, fr.x1 + 37, 22);
  ClearArea(screen);
  SetColour(screen, Number(screen, num::FrameColour));
  SetWindow(screen, fr.x1 + 1, 6, fr.x1 + 37, 23);
  DrawFrame(screen);
  SetColour(screen, Number(screen, num::TextColour));
  SetWindow(screen, fr.x1 + 3, 6, fr.x2, 22);
}

void OpenPopupInside(Console& screen, Window w) {
  const WindowFrame& fr = screen.state.frameOf(w);
  SetWindow(screen, fr.x1 + 3, 7, fr.x1 + 36, 21);
}

LongLineLayout LongLineFor(int width) {
  LongLineLayout l;
  int details = kSizeCells + kDateCells + kTimeCells + kSecondsCells + kAttributeCells;
  // Reads details anew at each call, so every test below sees the room freed by the one before. A
  // line of 37 cells has 2 for the name at first, then 8, 11, 18 and, with the date gone, 28.
  auto name = [&] { return width - 1 - details; };
  if (name() < kLongNameCellsWanted) {
    l.attributes = false;
    details -= kAttributeCells;
  }
  if (name() < kLongNameCellsWanted) {
    l.seconds = false;
    details -= kSecondsCells;
  }
  if (name() < kLongNameCellsWanted) {
    l.time = false;
    details -= kTimeCells;
  }
  if (name() < kLongNameCellsWanted) {
    l.date = false;
    details -= kDateCells;
  }
  l.nameCells = std::max(name(), 1);
  return l;
}

std::string SizeField(std::int64_t size) {
  size = std::max<std::int64_t>(size, 0);
  std::string text = std::to_string(size);
  // Six digits and a unit: 2^63 bytes is 8192P, so P always ends it.
  for (char unit : std::string_view("KMGTP")) {
    if (text.size() <= 7) break;
    size /= 1024;
    // The text changes only once the number has at most six digits, while the size goes on being
    // divided. 10,000,000 gives "9765K"; 2,000,000,000 is still 1953125 in K, so it goes on to
    // "1907M".
    if (size < 1000000) text = std::to_string(size) + unit;
  }
  return std::string(7 - text.size(), ' ') + text;
}

std::string EntryText(const FileEntry& e) {
  std::string s;
  s.reserve(46);
  s.push_back(e.mark == 1 ? '*' : ' ');
  s += NameField(e.name.view());
  if (e.attr & attr::Volume) {
    s += "  <VOL>";
  } else if (e.attr & attr::Directory) {
    s += "  <DIR>";
  } else {
    s += SizeField(e.size);
  }
  s += "  " + DateText(std::uint16_t(e.time >> 16)) + "  " + TimeText(std::uint16_t(e.time)) + "  " +
       AttributeLetters(e.attr);
  return s;
}

namespace {

// The bytes of out from `from` on in their display form.
void ToDisplayForm(std::string& out, std::size_t from, bool slashes, bool lowerCase, bool doubleByte) {
  if (!slashes && !lowerCase) return;
  for (std::size_t i = from; i < out.size(); ++i) {
    auto b = static_cast<std::uint8_t>(out[i]);
    // Both bytes are passed over together, since the second may have the value of a backslash or a
    // capital letter.
    if (doubleByte && IsLeadByte(b)) {
      ++i;  // the second byte stays as it is, even a 5Ch
    } else if (slashes && b == '\\') {
      out[i] = '/';
    } else if (lowerCase && b >= 'A' && b <= 'Z') {
      out[i] = static_cast<char>(b + 0x20);
    }
  }
}

bool SlashesShown(const Console& screen) { return Switch(screen, sw::SlashSeparators); }
bool LowerCaseShown(const Console& screen, bool longNames) {
  return Switch(screen, sw::LowerCaseNames) && !longNames;
}

}  // namespace

std::string DisplayForm(std::string_view text, bool slashes, bool lowerCase, bool doubleByte) {
  std::string out(WithoutDeepPrefix(text));
  ToDisplayForm(out, 0, slashes, lowerCase, doubleByte);
  return out;
}

std::string DisplayForm(const Console& screen, bool longNames, std::string_view text) {
  return DisplayForm(text, SlashesShown(screen), LowerCaseShown(screen, longNames), screen.doubleByte);
}

void AppendDisplayForm(const Console& screen, bool longNames, std::string& out, std::string_view text) {
  // Marks where the new text starts, so that what out already holds is not converted.
  std::size_t from = out.size();
  out += WithoutDeepPrefix(text);
  ToDisplayForm(out, from, SlashesShown(screen), LowerCaseShown(screen, longNames), screen.doubleByte);
}

// At width 40 up to 36 characters stay whole. One of 50 keeps its first two, "~" and the last 34,
// which is 37 cells; written from column 3 they end at column 39 and leave the frame's corner
// alone.
std::string ShortenedPath(std::string_view s, int width, bool doubleByte) {
  if (int(s.size()) <= width - 4) return std::string(s);
  std::size_t keep = std::size_t(std::max(width - 6, 0));
  std::size_t from = s.size() - std::min(keep, s.size());
  std::string out = std::string(s.substr(0, 2)) + "~";
  // Never show half of a double-byte character: a blank takes its place.
  if (doubleByte && !IsCharBoundary(s, from)) {
    out.push_back(' ');
    ++from;
  }
  return out + std::string(s.substr(from));
}

// Later tests win over earlier ones: a hidden system directory gets the system colour. The mark
// comes after the attributes and the cursor bar last.
std::uint16_t EntryColour(const Console& screen, const FileEntry& e, bool highlight) {
  std::uint16_t colour = Number(screen, num::FileColour);
  if (e.attr & attr::Directory) colour = Number(screen, num::DirectoryColour);
  if (e.attr & attr::ReadOnly) colour = Number(screen, num::ReadOnlyColour);
  if (e.attr & attr::Hidden) colour = Number(screen, num::HiddenColour);
  if (e.attr & attr::System) colour = Number(screen, num::SystemColour);
  if (e.attr & attr::Volume) colour = Number(screen, num::VolumeColour);
  if (MarksByColour(screen) && e.mark == 1) {
    std::uint16_t mark = Number(screen, num::MarkColour);
    // A mark colour with a low digit replaces the entry's colour; without one it only adds its
    // high digit, so 20h over 0Fh gives 2Fh.
    colour = (mark & 0x0F) ? mark : std::uint16_t((mark & 0xF0) | colour);
  }
  if (!highlight) return colour;
  colour = CursorBar(screen, colour);
  std::uint16_t bar = Number(screen, num::CursorColour);
  // A cursor colour with a low digit is used alone. Without one it replaces only the high digit:
  // 0Eh reversed is 2Eh, and 40h makes it 4Eh. Zero leaves 2Eh.
  if (bar & 0x0F) return bar;
  if (bar != 0) colour = std::uint16_t((colour & 0x0F) | (bar & 0xF0));
  return colour;
}

std::uint16_t EndOfDirColour(const Console& screen, bool highlight) {
  std::uint16_t colour = Number(screen, num::EndOfDirColour);
  return highlight ? CursorBar(screen, colour) : colour;
}

}  // namespace kd
