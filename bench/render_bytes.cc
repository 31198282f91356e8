// Bytes the terminal renderer sends: a full 80 x 25 screen change, a
// one-line change, a one-cell change and a first full redraw, for code
// page 437 and Shift-JIS screens.
#include <chrono>
#include <cstdio>
#include <string>

#include "machine/term/renderer.h"

namespace {

// The seed shifts each ASCII letter and each kanji's second byte, so seeds 0 and 1 differ in all
// characters, while the kanji lead byte and the colours stay the same.
kd::Frame frameOf(bool doubleByte, int seed) {
  kd::Frame f;
  f.rows = 25;
  f.columns = 80;
  f.doubleByte = doubleByte;
  f.cursorShape = 0x2000;
  f.cells.resize(25 * 80);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      kd::Cell& cell = f.cells[r * 80 + c];
      cell.attr = (r == 0 || r % 7 == 3) ? 0x1F : 0x07;
      // Runs start at even columns (0, 20, 40, 60) and are 8 cells long, so an even column holds
      // the lead byte, the next one its trail byte, and no pair is split.
      if (doubleByte && c % 20 < 8) {  // runs of kanji among the ASCII
        cell.ch = c % 2 == 0 ? 0x88 : static_cast<std::uint8_t>(0x9F + (r + seed) % 40);
      } else {
        cell.ch = static_cast<std::uint8_t>('A' + (r * 3 + c + seed) % 26);
      }
    }
  }
  return f;
}

// A null last frame stands for an unknown screen and gives the full redraw. The size comes from
// one rendering, the time from the mean of 200 more.
void report(const char* what, const kd::Frame* last, const kd::Frame& next) {
  const kd::TerminalControls controls;
  std::string out = kd::renderFrame(last, next, controls);
  auto start = std::chrono::steady_clock::now();
  constexpr int kRuns = 200;
  std::size_t sink = 0;
  for (int i = 0; i < kRuns; ++i) sink += kd::renderFrame(last, next, controls).size();
  double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRuns;
  // Using sink here keeps the timed calls from being optimised away.
  std::printf("%-44s %7zu bytes  %8.1f us/frame%s\n", what, out.size(), us, sink ? "" : " ");
}

}  // namespace

int main() {
  for (bool doubleByte : {false, true}) {
    std::printf("%s screen, 80 x 25:\n", doubleByte ? "Shift-JIS" : "code page 437");
    kd::Frame a = frameOf(doubleByte, 0);
    kd::Frame b = frameOf(doubleByte, 1);
    kd::Frame oneLine = a;
    for (int c = 0; c < 80; ++c) oneLine.cells[12 * 80 + c] = b.cells[12 * 80 + c];
    kd::Frame oneCell = a;
    // Column 50 is ASCII on both screens (50 % 20 is 10), so no kanji pair is broken, and '#' is
    // never among the letters.
    oneCell.cells[5 * 80 + 50].ch = '#';
    report("  first frame (full redraw)", nullptr, a);
    report("  every cell changed", &a, b);
    report("  one line changed", &a, oneLine);
    report("  one cell changed", &a, oneCell);
    report("  nothing changed", &a, a);
  }
}
