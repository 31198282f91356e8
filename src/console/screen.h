// The whole screen: the console set up at start-up, palette register 0,
// and the whole-screen save and restore with the switch between the DOS
// screen and the filer's screen.
#pragma once
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "model/screen_buffers.h"

namespace kd {

// Start-up (before the configuration is read): the DOS cursor, the video
// mode and the attribute under the cursor; the console is the whole screen.
void ReadStartupConsole(Console& screen);
// Start-up: the DOS screen into DosScreenBuffer (map the screens first).
void SaveDosScreen(const Screens& s);
// Start-up: palette register 0 saved, and set when BackgroundColour is on.
void SetUpPalette(Console& screen);
// Start-up: whole screen as the window, colour 0Fh, cleared, cursor hidden.
void SetUpScreen(Console& screen);

void SaveScreen(const Screens& s);     // the screen into FilerScreenBuffer
void RestoreScreen(const Screens& s);  // FilerScreenBuffer back, colour 0Fh, cursor hidden
void ShowDosScreen(const Screens& s);
void ShowFilerScreen(const Screens& s);
void RestorePalette0(Console& screen);
// Start-up: the DOS screen as the commands left it stays in view (on a
// terminal, its normal screen), while the filer reads a key before it has
// drawn its own; false gives the filer its screen again.
void KeepDosScreenInView(Console& screen, bool kept);

}  // namespace kd
