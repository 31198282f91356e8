// What the console keeps for the whole run: geometry, the text window, the
// current attribute, start-up values and the key state; and the view of it
// that console drawing takes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "machine/bios/keyboard.h"
#include "machine/bios/video.h"
#include "machine/dos/dos.h"
#include "model/settings.h"
#include "model/window.h"

namespace kd {

// A rectangle of the screen, 1-based and inclusive.
struct ScreenRect {
  int left = 1, top = 1, right = 80, bottom = 25;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The frame of a file window: X1..X2, Y1..Y2 (1-based, inclusive).
struct WindowFrame {
  int x1 = 1, y1 = 6, x2 = 40, y2 = 24;
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// The smallest screen the filer draws on: the title box, two windows of at
// least one list line and the 37-column popup over either window.
constexpr int kMinScreenRows = 24;
constexpr int kMinScreenColumns = 80;

// A screen drawn over the filer's windows that a resized terminal gets
// back once the filer is drawn again at the new size: a popup box over a
// window or the message area, as last seen before a key wait, or a screen
// of its own that draws itself (the viewer).
struct ScreenLayer {
  enum class Place { MessageArea, Popup, Own };
  Place place = Place::MessageArea;
  Window window{1};              // the window a popup stands over
  std::function<void()> redraw;  // Place::Own
  // What the layer showed, and the console as the waiting code left it,
  // relative to the layer's place (its left column then was originX).
  std::vector<Cell> cells;
  int originX = 1;
  ScreenRect consoleWindow;
  int cursorX = 1, cursorY = 1;
  std::uint8_t attr = 0x0F;
  bool captured = false;
};

// What a key wait in the console asks of the floors above it while no key
// has come. The run of the filer installs it (ConsoleState::idleWork) for
// as long as it runs; without it a key wait only waits.
class IdleWork {
 public:
  // The whole screen drawn again at the terminal's new size, the screens
  // open over the windows included.
  virtual void redrawForNewSize() = 0;

 protected:
  ~IdleWork() = default;
};

struct ConsoleState {
  // Screen geometry, read from the BIOS figures at start-up.
  int rows = 25;     // R, ScreenRows
  int columns = 80;  // C, ScreenColumns
  WindowFrame frame[2];

  // The console: the text window, the cursor relative to it (1-based) and
  // the attribute of the next character.
  ScreenRect window;
  int cursorX = 1, cursorY = 1;
  std::uint8_t attr = 0x0F;

  // Start-up values, restored when the DOS screen comes back.
  int startCursorColumn = 1, startCursorRow = 1;  // 1-based
  std::uint8_t startVideoMode = 3;
  std::uint8_t filerVideoMode = 3;
  std::uint8_t startAttr = 0x07;  // found under the cursor at start, blink removed
  std::uint8_t savedPalette0 = 0;

  // The rows at the foot of the message area kept for a progress line
  // while a file operation runs: its lines scroll in the rows above.
  int messageRowsHeld = 0;
  // False while the message area holds a line the user is to read. It
  // crosses commands, so it lives here with the message area. Cleared by
  // start-up, by the dispatch before an internal command and by what
  // leaves a line there (a load's report, a new-drive line, "Invalid
  // number.", the file information unless it is the automatic one); set
  // by what leaves the area to the file information (the cursor and mark
  // moves, the menus once their screen is back, a directory change that
  // reported nothing). At the next key the dispatch clears the area and
  // sets it; the main loop shows the automatic file information only
  // while it is set.
  bool infoAreaFree = false;

  // Keys.
  std::uint8_t lastModifiers = 0;  // of the key WaitKey returned last
  bool clockRequested = false;     // the next WaitKey shows the clock

  // The screens open over the windows, innermost last.
  std::vector<ScreenLayer*> layers;
  Window popupWindow{1};  // the window the last popup box stood over
  IdleWork* idleWork = nullptr;

  const WindowFrame& frameOf(Window w) const { return frame[w.index()]; }
};

// What console drawing works on: its own state, the video BIOS, the
// keyboard for keys and the bell, the settings for colours, and the DOS
// date and time for the clock of the title box. Text is DOS text in the
// machine's code page.
struct Console {
  ConsoleState& state;
  Video& video;
  std::unique_ptr<Keyboard>& keyboard;
  const Settings& settings;
  bool doubleByte;
  const Dos& clock;  // read for the date and time only
};

}  // namespace kd
