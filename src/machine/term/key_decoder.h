// The keyboard decoder: a pure function from the bytes a terminal sends to
// BIOS keystrokes (PC scan code, character in the code page, shift state).
// It reads the xterm key sequences and their modifier forms, modifyOtherKeys,
// the kitty keyboard protocol with its event types, the rxvt and Linux
// console forms, Alt as an Esc prefix, and plain characters through the
// selected keyboard layout.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "machine/term/charset.h"
#include "machine/term/terminal_flavor.h"
#include "machine/types.h"

namespace kd {

enum class KeyboardLayout { Us, Jp };
// ZORVA_KEYBOARD=us|jp; unset or anything else: fallback (jp on the DOS/V
// machine, whose keyboard is the Japanese one, us elsewhere).
KeyboardLayout keyboardLayoutFrom(const char* value, KeyboardLayout fallback);
KeyboardLayout keyboardLayoutFromEnvironment(KeyboardLayout fallback);

class KeyDecoder {
 public:
  KeyDecoder(KeyboardLayout layout, TerminalFlavor flavor, int codePage);
  // In an ISO 8859-1 or 8859-15 locale the terminal sends a typed
  // character beyond ASCII as its one byte, not as UTF-8.
  void setCharset(Charset charset) { charset_ = charset; }

  void feed(std::string_view bytes);
  // No byte came within the Esc time-out: what is buffered is complete
  // (a lone Esc is the Esc key, not the start of a sequence).
  void timeout();
  bool waitingForMore() const { return !buffer_.empty(); }
  std::optional<Keystroke> next();
  bool empty() const { return keys_.empty(); }
  void clear();

  // Known once the terminal reports key releases (kitty event types):
  // the BIOS shift-state bits of the modifiers really held.
  bool releasesKnown() const { return releasesKnown_; }
  std::uint8_t heldShiftState() const;

  // Keys as the decoder names them; text keys are their code point.
  enum Special : int {
    Esc = 0x110000,
    Enter,
    Tab,
    Backspace,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    Up,
    Down,
    Left,
    Right,
    KpBegin,
    KpMultiply,
    KpMinus,
    KpPlus,
    KpDivide,
    KpEnter,
    KpInsert,
    KpDelete,
    KpHome,
    KpEnd,
    KpPageUp,
    KpPageDown,
    KpUp,
    KpDown,
    KpLeft,
    KpRight,
    Kp0,
    Kp1,
    Kp2,
    Kp3,
    Kp4,
    Kp5,
    Kp6,
    Kp7,
    Kp8,
    Kp9,
    KpDecimal,
    NumLock,
    ScrollLock,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    F13,
    F14,
    F15,
    F16,
    F17,
    ModifierKey,
    Ignored
  };
  struct Mods {
    bool shift = false, ctrl = false, alt = false;
  };

 private:
  enum class Step { Done, NeedMore };
  Step decodeOne(bool final);
  std::size_t decodeEsc(std::string_view b, bool final, bool& needMore);
  std::size_t decodeCsi(std::string_view b, std::size_t start, bool& needMore, bool alt);
  std::size_t decodeSs3(std::string_view b, std::size_t start, bool& needMore, bool alt);
  std::size_t decodeText(std::string_view b, std::size_t start, bool& needMore);
  void control(std::uint8_t byte, bool alt);
  void kittyKey(int code, int shifted, int base, int modParam, int event, const std::u32string& text);
  void functional(int key, Mods mods);
  void textKey(char32_t typed, char32_t position, bool usPosition, Mods mods);
  void emit(std::uint8_t scan, std::uint8_t ch, Mods mods);
  void emitTyped(char32_t cp, Mods mods);
  void trackModifierKey(int code, int event);

  KeyboardLayout layout_;
  TerminalFlavor flavor_;
  int codePage_;
  Charset charset_ = Charset::Utf8;
  std::string buffer_;
  std::deque<Keystroke> keys_;
  bool releasesKnown_ = false;
  bool leftShift_ = false, rightShift_ = false, ctrl_ = false, alt_ = false;
};

}  // namespace kd
