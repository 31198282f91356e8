#include "console/screen_layers.h"

#include <algorithm>

#include "console/console.h"
#include "console/screen.h"
#include "model/filer.h"

namespace kd {

namespace {

constexpr int kPopupTop = 6, kPopupBottom = 23, kPopupWidth = 37;

// The rectangle a layer covers on the present screen.
ScreenRect PlaceRect(const Filer& f, const ScreenLayer& layer) {
  if (layer.place == ScreenLayer::Place::Popup) {
    int x1 = f.console.frameOf(layer.window).x1;
    return {x1 + 1, kPopupTop, x1 + kPopupWidth, kPopupBottom};
  }
  return {2, 2, f.console.columns - 1, 4};
}

void Capture(Filer& f, ScreenLayer& layer) {
  const ConsoleState& c = f.console;
  ScreenRect r = PlaceRect(f, layer);
  layer.cells.clear();
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) layer.cells.push_back(f.machine.video.readCell(y - 1, x - 1));
  layer.originX = r.left;
  layer.consoleWindow = c.window;
  layer.cursorX = c.cursorX;
  layer.cursorY = c.cursorY;
  layer.attr = c.attr;
  layer.captured = true;
}

// The captured cells at the layer's new place, as many as still fit.
void Paint(Filer& f, const ScreenLayer& layer, int oldWidth) {
  ScreenRect r = PlaceRect(f, layer);
  int rows = int(layer.cells.size()) / std::max(oldWidth, 1);
  for (int y = 0; y < rows && y < r.height(); ++y)
    for (int x = 0; x < oldWidth && x < r.width(); ++x) {
      const Cell& cell = layer.cells[std::size_t(y * oldWidth + x)];
      f.machine.video.writeCell(r.top + y - 1, r.left + x - 1, cell.ch, cell.attr);
    }
}

void Replay(Filer& f, ScreenLayer& layer) {
  if (layer.place == ScreenLayer::Place::Own) {
    if (layer.redraw) layer.redraw();
    return;
  }
  if (!layer.captured) return;
  int oldWidth = layer.place == ScreenLayer::Place::Popup ? kPopupWidth : int(layer.cells.size()) / 3;
  if (layer.place == ScreenLayer::Place::Popup) SaveScreen(f);
  Paint(f, layer, oldWidth);
}

// The console as the innermost layer's owner left it, moved with its place.
void RestoreConsole(Filer& f, const ScreenLayer& layer) {
  if (!layer.captured || layer.place == ScreenLayer::Place::Own) return;
  int dx = PlaceRect(f, layer).left - layer.originX;
  ScreenRect w = layer.consoleWindow;
  SetWindow(f.screen, w.left + dx, w.top, std::min(w.right + dx, f.console.columns), w.bottom);
  MoveTo(f.screen, layer.cursorX, layer.cursorY);
  f.console.attr = layer.attr;
}

}  // namespace

ScopedLayer::ScopedLayer(Filer& f, ScreenLayer::Place place, Window window) : f_(f) {
  layer_.place = place;
  layer_.window = place == ScreenLayer::Place::Popup ? window : Window(1);
  f_.console.layers.push_back(&layer_);
}

ScopedLayer::ScopedLayer(Filer& f, std::function<void()> redraw) : f_(f) {
  layer_.place = ScreenLayer::Place::Own;
  layer_.redraw = std::move(redraw);
  f_.console.layers.push_back(&layer_);
}

ScopedLayer::~ScopedLayer() {
  auto& layers = f_.console.layers;
  layers.erase(std::remove(layers.begin(), layers.end(), &layer_), layers.end());
}

bool ScreenSizeChanged(const Console& screen) {
  const Video& v = screen.video;
  return BiosRows(v) != screen.state.rows || BiosColumns(v) != screen.state.columns;
}

// A screen of its own covers the layers under it: those keep what they
// showed before it opened.
void CaptureLayers(Filer& f) {
  auto& layers = f.console.layers;
  std::size_t from = 0;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i]->place == ScreenLayer::Place::Own) from = i;
  for (std::size_t i = from; i < layers.size(); ++i)
    if (layers[i]->place != ScreenLayer::Place::Own) Capture(f, *layers[i]);
}

void ReplayLayers(Filer& f) {
  for (ScreenLayer* layer : f.console.layers) Replay(f, *layer);
  if (!f.console.layers.empty()) RestoreConsole(f, *f.console.layers.back());
}

void RedrawForNewSize(Filer& f) {
  if (f.redrawScreen) f.redrawScreen(f);
}

}  // namespace kd
