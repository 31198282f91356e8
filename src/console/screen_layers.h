// The screens open over the filer's windows (popups, a prompt in the
// message area, the viewer), so that a terminal resized while one waits
// for a key is drawn again at its new size with each of them back on top.
#pragma once
#include <functional>

#include "model/console_state.h"
#include "model/screen_buffers.h"

namespace kd {

// A layer for as long as the object lives. A popup's layer stands for the
// popup box over the window; opening one also saves the new screen under
// it when the terminal is resized, so the box's owner restores a screen of
// the right size.
class ScopedLayer {
 public:
  ScopedLayer(Console& screen, ScreenLayer::Place place, Window window = Window(1));
  ScopedLayer(Console& screen, std::function<void()> redraw);  // a screen that draws itself
  ~ScopedLayer();
  ScopedLayer(const ScopedLayer&) = delete;
  ScopedLayer& operator=(const ScopedLayer&) = delete;

 private:
  ConsoleState& console_;
  ScreenLayer layer_;
};

bool ScreenSizeChanged(const Console& screen);
// Before a key wait: what the layers show now and where the console is.
void CaptureLayers(Console& screen);
// The filer drawn again at the new size (through the idle work the run of
// the filer installed), then the layers from the outermost in, and the
// console back where the waiting code left it.
void RedrawForNewSize(Console& screen);
// The last step of the filer's redraw: the layers back on top.
void ReplayLayers(const Screens& s);

}  // namespace kd
