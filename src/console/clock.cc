#include "console/clock.h"

#include <algorithm>

#include "model/console_state.h"

namespace kd {

namespace {

void AppendTwoDigits(std::string& s, int v) {
  s.push_back(static_cast<char>('0' + v / 10 % 10));
  s.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

std::string ClockText(const DosDateTime& t) {
  static constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  static constexpr std::string_view kDays = "SunMonTueWedThuFriSat";
  std::string s;
  s.append(kMonths.substr(3 * ((t.month + 11) % 12), 3));
  s.push_back('.');
  AppendTwoDigits(s, t.day);
  s.push_back('(');
  s.append(kDays.substr(3 * (t.dayOfWeek % 7), 3));
  s.push_back(')');
  AppendTwoDigits(s, t.hour);
  s.push_back(':');
  AppendTwoDigits(s, t.minute);
  s.push_back(':');
  AppendTwoDigits(s, t.second);
  return s;
}

// The clock writes into the text buffer directly, character
// bytes only, so it never disturbs the title box colours. On a screen
// narrower than 23 columns it starts at column 1 and is cut at the edge.
void DrawClock(Console& screen, const Dos& dos) {
  Video& v = screen.video;
  std::string text = ClockText(dos.getDateTime());
  int col0 = std::max(0, v.columns() - 23);
  std::uint8_t* row = v.textBuffer();
  for (std::size_t i = 0; i < text.size() && col0 + int(i) < v.columns(); ++i)
    row[2 * (col0 + i)] = static_cast<std::uint8_t>(text[i]);
  if (screen.doubleByte) v.pushCells(v.cells(), std::min<std::size_t>(512, v.textBufferBytes() / 2));
}

int ClockIdleMilliseconds(Console& screen) {
  if (!screen.state.clockRequested) return 1000;
  DrawClock(screen, screen.clock);
  return (100 - screen.clock.getDateTime().hundredths) * 10 + 5;
}

}  // namespace kd
