#include "console/keys.h"

#include <algorithm>

#include "console/clock.h"
#include "console/screen_layers.h"
#include "messages/messages.h"

namespace kd {

namespace {

constexpr void Put(std::array<std::uint8_t, 256>& t, int scan, std::string_view codes) {
  for (char c : codes) t[scan++] = static_cast<std::uint8_t>(c);
}

constexpr void PutRun(std::array<std::uint8_t, 256>& t, int scan, int first, int count) {
  for (int i = 0; i < count; ++i) t[scan + i] = static_cast<std::uint8_t>(first + i);
}

// The keys of a Japanese 106-key layout by scan code; the keypad gives the
// cursor codes whatever NumLock says.
constexpr std::array<std::uint8_t, 256> BuildKeyTable() {
  // clang-format off
  std::array<std::uint8_t, 256> t{};
  for (auto& b : t) b = 0xFF;
  Put(t, 0x01, "\x1b" "1234567890-^\x08\x09" "qwertyuiop@[\x0d");
  Put(t, 0x1E, "asdfghjkl;:");
  Put(t, 0x2B, "]zxcvbnm,./");
  Put(t, 0x37, "*");
  Put(t, 0x39, " ");
  PutRun(t, 0x3B, 0x80, 10);
  Put(t, 0x45, "\x8a\x8b\x0c\x05\x0a-\x13" "5\x04+\x11\x18\x0e\x12\x07");
  PutRun(t, 0x54, 0x80, 10);
  PutRun(t, 0x5E, 0x80, 10);
  PutRun(t, 0x68, 0x80, 10);
  Put(t, 0x73, "\\\x04");
  Put(t, 0x76, "\x0e");
  Put(t, 0x7D, "\\");
  Put(t, 0x84, "\x0a\x8a\x8b\x8a\x8b");
  Put(t, 0x8D, "\x05-5+\x18\x12\x07");
  Put(t, 0x95, "\\*");
  Put(t, 0xA4, "\\");
  Put(t, 0xA6, "\x0d\x8a");
  Put(t, 0xAB, "\x8b");
  Put(t, 0xAF, "\x1b");
  Put(t, 0xB6, "\xf2\xf2");
  Put(t, 0xE0, "/");
  return t;
  // clang-format on
}

}  // namespace

const std::array<std::uint8_t, 256> KEYTABLE = BuildKeyTable();

std::uint8_t ModifiersFromShiftState(std::uint8_t s) {
  std::uint8_t m = (s & (shift::RightShift | shift::LeftShift)) ? mods::Shift : 0;
  return m | (s & (shift::Ctrl | shift::Alt));
}

bool KeyAvailable(Console& screen) { return screen.keyboard->keyAvailable(); }

namespace {

// The idle wait before a key, drawing the screen again when the terminal
// changes size meanwhile.
void WaitForAKey(Console& screen) {
  Keyboard& kb = *screen.keyboard;
  CaptureLayers(screen);
  while (!kb.keyAvailable()) {
    if (ScreenSizeChanged(screen)) RedrawForNewSize(screen);
    if (kb.waitIdle(ClockIdleMilliseconds(screen))) break;
  }
  // The size may change in the very wait that brought the key.
  if (ScreenSizeChanged(screen)) RedrawForNewSize(screen);
}

}  // namespace

std::uint8_t WaitKey(Console& screen) {
  Keyboard& kb = *screen.keyboard;
  // kdj keeps the Japanese input method off while it waits for keys.
  if (JapaneseBuild()) kb.setDosvShiftStatus(kb.dosvShiftStatus() & 0x7F);
  WaitForAKey(screen);
  Keystroke k = kb.readKey();
  // The keystroke carries the shift state held with it: on a terminal that
  // is the only moment the modifiers are known.
  screen.state.lastModifiers = ModifiersFromShiftState(k.shift);
  screen.state.clockRequested = false;
  return KEYTABLE[k.scan];
}

RawKey RawKeyOf(const Keystroke& k) {
  // E0h with a scan code is a grey key; E0h without one is a lead byte.
  bool extended = k.ch == 0 || (k.ch == 0xE0 && k.scan != 0);
  if (!extended) return {k.ch, false};
  switch (k.scan) {
    case 0x52: return {0x12, false};
    case 0x53: return {0x07, false};
    case 0x47: return {0x0C, false};
    case 0x4F: return {0x11, false};
    case 0x49: return {0x0A, false};
    case 0x51: return {0x0E, false};
    case 0x48: return {0x05, false};
    case 0x50: return {0x18, false};
    case 0x4D: return {0x04, false};
    case 0x4B: return {0x13, false};
    default: return {k.scan, true};
  }
}

RawKey ReadRawKey(Console& screen) {
  WaitForAKey(screen);
  return RawKeyOf(screen.keyboard->readKey());
}

std::uint8_t ReadKeyRaw(Console& screen) { return ReadRawKey(screen).code; }

void TranslateDiamond(std::uint8_t& modifiers, std::uint8_t& key) {
  if (modifiers != mods::Ctrl) return;
  modifiers = 0;
  switch (key >= 'a' && key <= 'z' ? key - 0x20 : key) {
    case 'E': key = keycode::Up; break;
    case 'R':
      key = keycode::Up;
      modifiers = mods::Shift;
      break;
    case 'X': key = keycode::Down; break;
    case 'C':
      key = keycode::Down;
      modifiers = mods::Shift;
      break;
    case 'S': key = keycode::Left; break;
    case 'D': key = keycode::Right; break;
    default: modifiers = mods::Ctrl; break;
  }
}

void Beep(Console& screen) { screen.keyboard->beep(2000, 10); }

}  // namespace kd
