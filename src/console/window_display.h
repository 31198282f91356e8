// The filer's fixed screen: the title box (its inside is the three-line
// message area), the two file windows with their path and status lines,
// the list lines and the cursor bar, and the popup box of the menus.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "model/console_state.h"
#include "model/window_display_view.h"

namespace kd {

struct FileEntry;

// The screen size from the BIOS figures, and both window frames.
// Called again when the terminal changes size.
void SetUpGeometry(Console& screen);
// The frames for a screen of R rows and C columns.
WindowFrame FrameFor(Window window, int rows, int columns);
// List lines the cursor may use: R - 9. The list area shows one more.
int ListRows(const ConsoleState& console, Window w);
bool ScreenLargeEnough(int rows, int columns);

void DrawFrame(Console& screen);  // a box round the console window, its last row untouched
void DrawTitle(Console& screen);
void DrawWindow(const WindowDisplay& v, Window w);
void DrawPathLine(const WindowDisplay& v, Window w);
void DrawStatusLine(const WindowDisplay& v, Window w);
void DrawList(const WindowDisplay& v, Window w);
void DrawLine(const WindowDisplay& v, bool highlight, Window w, int i);  // list line i, from 1
void DrawCursorLine(const WindowDisplay& v, bool on);                    // the current window's cursor row

void OpenMessageArea(Console& screen);
void ClearMessageArea(Console& screen);
void OpenScreenFrom(Console& screen, int y);
void ClearScreenFrom(Console& screen, int y);
void OpenPopup(Console& screen, Window w);        // the box over window w; titles go on its first row
void OpenPopupInside(Console& screen, Window w);  // the box's text area

// The long-name view (switch 829) of a list line `width` cells wide: the
// mark, the name column and what room is left for the details, which give
// way to the name in this order: the attribute letters, the seconds, the
// time, the date (all of them in the file information). So 80 columns
// give a name 28 cells and its size; 100 the date as well, 120 the time,
// and from 160 on every column is there.
constexpr int kLongNameCellsWanted = 24;
struct LongLineLayout {
  int nameCells = 1;
  bool date = true, time = true, seconds = true, attributes = true;
};
LongLineLayout LongLineFor(int width);

// The 46-character text of one entry: mark, name, size or <DIR>, date,
// time, attribute letters.
std::string EntryText(const FileEntry& e);
// The 7-column size field: the size, or for 10,000,000 bytes and more the
// size in K, M, G or T (units of 1024, rounded down).
std::string SizeField(std::int64_t size);
// Paths and entry texts as shown: "/" for "\" and lower case when the
// switches ask (lower case only without long names); double-byte
// characters pass unchanged.
std::string DisplayForm(const Console& screen, bool longNames, std::string_view text);
std::string DisplayForm(std::string_view text, bool slashes, bool lowerCase, bool doubleByte);
// The display form of text put after what out holds, which stays as it is.
void AppendDisplayForm(const Console& screen, bool longNames, std::string& out, std::string_view text);
// The path line text S cut to fit a window of width W: its first two
// characters, "~" and its last W - 6.
std::string ShortenedPath(std::string_view s, int width, bool doubleByte);
// The colour value a list line uses (the cursor bar applied when highlight).
std::uint16_t EntryColour(const Console& screen, const FileEntry& e, bool highlight);
std::uint16_t EndOfDirColour(const Console& screen, bool highlight);

}  // namespace kd
