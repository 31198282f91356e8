/*
 * Keeps a stack of the areas now open on the screen so that they can be drawn again after the
 * screen size changes. A ScopedLayer puts its layer on the stack for its own lifetime.
 * CaptureLayers copies the cells and console state while the console still has the old size;
 * ReplayLayers paints them at their new places once it has the new one. Layers with a screen of
 * their own are not copied but redrawn by their callback.
 */
#include "console/screen_layers.h"

#include <algorithm>

#include "console/console.h"
#include "console/screen.h"

namespace kd {

namespace {

constexpr int kPopupTop = 6, kPopupBottom = 23, kPopupWidth = 37;

// The rectangle a layer covers on the present screen.
ScreenRect PlaceRect(const ConsoleState& c, const ScreenLayer& layer) {
  if (layer.place == ScreenLayer::Place::Popup) {
    int x1 = c.frameOf(layer.window).x1;
    // A frame starting in column 1 gives columns 2 to 38, which is the popup's 37.
    return {x1 + 1, kPopupTop, x1 + kPopupWidth, kPopupBottom};
  }
  return {2, 2, c.columns - 1, 4};
}

void Capture(Console& screen, ScreenLayer& layer) {
  const ConsoleState& c = screen.state;
  ScreenRect r = PlaceRect(c, layer);
  layer.cells.clear();
  // Cells are stored row by row, the order Paint needs to find them again. Rectangles count from
  // 1, readCell from 0.
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) layer.cells.push_back(screen.video.readCell(y - 1, x - 1));
  layer.originX = r.left;
  layer.consoleWindow = c.window;
  layer.cursorX = c.cursorX;
  layer.cursorY = c.cursorY;
  layer.attr = c.attr;
  layer.captured = true;
}

// The captured cells at the layer's new place, as many as still fit.
void Paint(Console& screen, const ScreenLayer& layer, int oldWidth) {
  // Cells are indexed by the width at capture, not the new one, so rows stay aligned when the area
  // shrinks. A message area 78 wide on a screen now 60 wide shows the first 58 cells of each row.
  ScreenRect r = PlaceRect(screen.state, layer);
  int rows = int(layer.cells.size()) / std::max(oldWidth, 1);
  for (int y = 0; y < rows && y < r.height(); ++y)
    for (int x = 0; x < oldWidth && x < r.width(); ++x) {
      const Cell& cell = layer.cells[std::size_t(y * oldWidth + x)];
      screen.video.writeCell(r.top + y - 1, r.left + x - 1, cell.ch, cell.attr);
    }
}

void Replay(const Screens& s, ScreenLayer& layer) {
  if (layer.place == ScreenLayer::Place::Own) {
    if (layer.redraw) layer.redraw();
    return;
  }
  if (!layer.captured) return;
  // The message area has three rows, so its old width follows from the cell count: 234 cells are 3
  // rows of 78.
  int oldWidth = layer.place == ScreenLayer::Place::Popup ? kPopupWidth : int(layer.cells.size()) / 3;
  // Saved before the box is painted, so the filer's buffer holds the screen under the popup at the
  // new size.
  if (layer.place == ScreenLayer::Place::Popup) SaveScreen(s);
  Paint(s.screen, layer, oldWidth);
}

// The console as the innermost layer's owner left it, moved with its place.
void RestoreConsole(Console& screen, const ScreenLayer& layer) {
  if (!layer.captured || layer.place == ScreenLayer::Place::Own) return;
  // If the popup's left edge went from 42 to 62, its console window moves 20 columns too, with the
  // right edge kept on the screen. The cursor is relative to the window and needs no shift.
  int dx = PlaceRect(screen.state, layer).left - layer.originX;
  ScreenRect w = layer.consoleWindow;
  SetWindow(screen, w.left + dx, w.top, std::min(w.right + dx, screen.state.columns), w.bottom);
  MoveTo(screen, layer.cursorX, layer.cursorY);
  screen.state.attr = layer.attr;
}

}  // namespace

ScopedLayer::ScopedLayer(Console& screen, ScreenLayer::Place place, Window window) : console_(screen.state) {
  layer_.place = place;
  layer_.window = place == ScreenLayer::Place::Popup ? window : Window(1);
  // The stack holds a bare pointer to this object's member, so the destructor must take it out
  // again.
  console_.layers.push_back(&layer_);
}

ScopedLayer::ScopedLayer(Console& screen, std::function<void()> redraw) : console_(screen.state) {
  layer_.place = ScreenLayer::Place::Own;
  layer_.redraw = std::move(redraw);
  console_.layers.push_back(&layer_);
}

ScopedLayer::~ScopedLayer() {
  auto& layers = console_.layers;
  // Removes by address, so the other layers stay in order whichever one ends first.
  layers.erase(std::remove(layers.begin(), layers.end(), &layer_), layers.end());
}

bool ScreenSizeChanged(const Console& screen) {
  const Video& v = screen.video;
  // Stays true until the stored rows and columns are brought up to date.
  return BiosRows(v) != screen.state.rows || BiosColumns(v) != screen.state.columns;
}

// A screen of its own covers the layers under it: those keep what they
// showed before it opened.
void CaptureLayers(Console& screen) {
  auto& layers = screen.state.layers;
  // With a message area, an own screen and a popup open, from is 1 and only the popup is captured.
  // Without an own screen it stays 0 and every layer is.
  std::size_t from = 0;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i]->place == ScreenLayer::Place::Own) from = i;
  for (std::size_t i = from; i < layers.size(); ++i)
    if (layers[i]->place != ScreenLayer::Place::Own) Capture(screen, *layers[i]);
}

void ReplayLayers(const Screens& s) {
  const auto& layers = s.screen.state.layers;
  // Oldest first, so inner layers are painted over outer ones. Only the last layer then sets the
  // window, cursor and colour, as its owner is the one running.
  for (ScreenLayer* layer : layers) Replay(s, *layer);
  if (!layers.empty()) RestoreConsole(s.screen, *layers.back());
}

void RedrawForNewSize(Console& screen) {
  // Does nothing when no idle work is set.
  if (screen.state.idleWork) screen.state.idleWork->redrawForNewSize();
}

}  // namespace kd
