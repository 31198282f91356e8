// The console under all drawing: a text window on the video BIOS with a
// cursor and an attribute, colour values, cursor shapes, palette register
// 0, and the whole-screen save and restore with the switch between the DOS
// screen and the filer's screen. Coordinates are 1-based.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/double_byte.h"

namespace kd {

struct Filer;

namespace cursor_shape {
constexpr std::uint16_t Hidden = 0x2000, Block = 0x0007, Underline = 0x0607;
}

// Start-up (before the configuration is read): the DOS cursor, the video
// mode and the attribute under the cursor; the console is the whole screen.
void ReadStartupConsole(Filer& f);
// Start-up: the DOS screen into DosScreenBuffer (map the screens first).
void SaveDosScreen(Filer& f);
// Start-up: palette register 0 saved, and set when BackgroundColour is on.
void SetUpPalette(Filer& f);
// Start-up: whole screen as the window, colour 0Fh, cleared, cursor hidden.
void SetUpScreen(Filer& f);

// The console window; ignored unless it lies on the screen.
void SetWindow(Filer& f, int left, int top, int right, int bottom);
void MoveTo(Filer& f, int x, int y);  // relative to the window; ignored outside it
int CursorX(const Filer& f);
int CursorY(const Filer& f);

// Characters at the cursor in the current attribute, wrapping at the
// right edge and scrolling at the bottom; 7 bell, 8 back, 13 left edge,
// 10 down.
void WriteText(Filer& f, std::string_view text);
void WriteChar(Filer& f, char c);
void WriteNumber(Filer& f, std::int64_t n);  // decimal, no padding
void WriteLine(Filer& f, std::string_view text = {});  // text, then 13 and 10
void WriteSpaces(Filer& f, int n);

void ClearArea(Filer& f);  // the window in blanks, cursor to its top left
void InsertLine(Filer& f);  // the lines from the cursor line down by one
void DeleteLine(Filer& f);  // the lines below the cursor line up by one

// A colour value of the settings as an attribute: a reverse value (any of
// 60h) is black on (value AND 7); otherwise (value AND 0Fh) on black; 80h
// blinks.
std::uint8_t ColourAttribute(std::uint16_t value);
void SetColour(Filer& f, std::uint16_t value);
void SetAttribute(Filer& f, std::uint8_t attr);  // a ready attribute byte
void SetCursorShape(Filer& f, std::uint16_t shape);

// Text of n copies of a character; of n spaces.
std::string_view Spaces(int n);

bool IsDoubleByteSystem(const Filer& f);

// Back to the state the BIOS reports: window = whole screen, attribute of
// the start-up cursor cell without blink. Never sets the video mode.
void ResetConsole(Filer& f);
void SaveScreen(Filer& f);     // the screen into FilerScreenBuffer
void RestoreScreen(Filer& f);  // FilerScreenBuffer back, colour 0Fh, cursor hidden
void ShowDosScreen(Filer& f);
void ShowFilerScreen(Filer& f);
void RestorePalette0(Filer& f);

}  // namespace kd
