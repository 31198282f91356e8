// The console under all drawing: a text window on the video BIOS with a
// cursor and an attribute, colour values and cursor shapes. Coordinates are
// 1-based and relative to the window.
#pragma once
#include <cstdint>
#include <string_view>

#include "model/console_state.h"

namespace kd {

namespace cursor_shape {
constexpr std::uint16_t Hidden = 0x2000, Block = 0x0007, Underline = 0x0607;
}

// Colour values of SetColour: 0-15 a foreground on black, 20h-7Fh the
// background (the low three bits) under black.
namespace colour {
constexpr std::uint16_t BrightWhite = 0x0F;  // the DOS screen's own text
constexpr std::uint16_t Reverse = 0x2F;      // black on light grey: a chooser's cursor item
}  // namespace colour

// The BIOS figures of the screen.
inline int BiosRows(const Video& v) { return v.dataRowsMinusOne() + 1; }
inline int BiosColumns(const Video& v) { return v.dataColumns(); }

// The console window; ignored unless it lies on the screen.
void SetWindow(Console& console, int left, int top, int right, int bottom);
void MoveTo(Console& console, int x, int y);  // relative to the window; ignored outside it
int CursorX(const Console& console);
int CursorY(const Console& console);

// Characters at the cursor in the current attribute, wrapping at the
// right edge and scrolling at the bottom; 7 bell, 8 back, 13 left edge,
// 10 down.
void WriteText(Console& console, std::string_view text);
void WriteChar(Console& console, char c);
// Host text (a host name's own bytes, not DOS text) at the cursor, as the
// terminal shows it, wrapping and scrolling as WriteText does; a wide
// character that does not fit the rest of a line goes to the next.
void WriteHostText(Console& console, std::string_view host);
// Text for the user to read: host text when host, else DOS text.
void WriteReadable(Console& console, std::string_view text, bool host);
void WriteNumber(Console& console, std::int64_t n);            // decimal, no padding
void WriteLine(Console& console, std::string_view text = {});  // text, then 13 and 10
void WriteSpaces(Console& console, int n);

void ClearArea(Console& console);   // the window in blanks, cursor to its top left
void InsertLine(Console& console);  // the lines from the cursor line down by one
void DeleteLine(Console& console);  // the lines below the cursor line up by one

// A colour value of the settings as an attribute: a reverse value (any of
// 60h) is black on (value AND 7); otherwise (value AND 0Fh) on black; 80h
// blinks.
std::uint8_t ColourAttribute(std::uint16_t value);
void SetColour(Console& console, std::uint16_t value);
void SetAttribute(Console& console, std::uint8_t attr);  // a ready attribute byte
void SetCursorShape(Console& console, std::uint16_t shape);

// Text of n copies of a character; of n spaces.
std::string_view Spaces(int n);

// Back to the state the BIOS reports: window = whole screen, attribute of
// the start-up cursor cell without blink. Never sets the video mode.
void ResetConsole(Console& console);
}  // namespace kd
