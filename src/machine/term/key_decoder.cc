/*
 * Turns the bytes a terminal sends into BIOS keystrokes, using layout and key tables at the top
 * and a parser below them. feed() appends to a buffer and decodeOne() takes one key or sequence at
 * a time off its front; an incomplete one stays there until more bytes come or timeout() forces a
 * reading. The parsers reduce what they read to a key number and modifiers: functional() handles
 * numbers from 0x110000 up through the FnKey table, textKey() handles characters through the
 * layout. Both end in emit(), which queues the keystroke that next() hands out. Kitty events also
 * update the held-modifier flags, which live apart from the queue.
 */
#include "machine/term/key_decoder.h"

#include <cstdlib>
#include <vector>

#include "machine/term/cp437.h"
#include "machine/term/sjis.h"

namespace kd {
namespace {

// One key of a layout: its scan code and the two characters it types.
struct KeyCap {
  std::uint8_t scan;
  // A shifted value of 0 means Shift types nothing with this key, as with "0" on the Japanese
  // layout; shiftedOf() skips such entries.
  char normal, shifted;
};

// clang-format off
constexpr KeyCap kUsCaps[] = {
    {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'}, {0x08, '7', '&'}, {0x09, '8', '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'}, {0x0D, '=', '+'}, {0x1A, '[', '{'}, {0x1B, ']', '}'}, {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x29, '`', '~'}, {0x2B, '\\', '|'}, {0x33, ',', '<'}, {0x34, '.', '>'},
    {0x35, '/', '?'}, {0x39, ' ', ' '}};
// clang-format on

// The Japanese 106-key layout; "\" is the yen key (7Dh), "_" the ro key (73h).
// clang-format off
constexpr KeyCap kJpCaps[] = {
    {0x02, '1', '!'}, {0x03, '2', '"'}, {0x04, '3', '#'}, {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '&'}, {0x08, '7', '\''}, {0x09, '8', '('}, {0x0A, '9', ')'}, {0x0B, '0', 0},
    {0x0C, '-', '='}, {0x0D, '^', '~'}, {0x1A, '@', '`'}, {0x1B, '[', '{'}, {0x27, ';', '+'},
    {0x28, ':', '*'}, {0x2B, ']', '}'}, {0x33, ',', '<'}, {0x34, '.', '>'}, {0x35, '/', '?'},
    {0x7D, '\\', '|'}, {0x73, '\\', '_'}, {0x39, ' ', ' '}};
// clang-format on

constexpr const char* kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// Scan code of the first letter in each row. The letters after it have consecutive codes, so "s",
// the second in its row, is 0x1E + 1 = 0x1F.
constexpr std::uint8_t kLetterRowScan[] = {0x10, 0x1E, 0x2C};

// Scan 0 means the character is not on the layout; callers test for it before using the position.
struct Position {
  std::uint8_t scan = 0;
  bool shifted = false;
};

Position letterPosition(char c) {
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  for (int row = 0; row < 3; ++row)
    for (int i = 0; kLetterRows[row][i]; ++i)
      if (kLetterRows[row][i] == lower)
        return {static_cast<std::uint8_t>(kLetterRowScan[row] + i), c != lower};
  return {};
}

// Letters are tried first, as they sit alike on both layouts. In the table the first match wins:
// "\" on the Japanese layout therefore gives the yen key 7Dh, not the ro key 73h, which is listed
// later.
Position positionOf(char32_t c, KeyboardLayout layout) {
  // Has to come before the cast to char, which would cut U+0131 down to 31h and find the "1" key.
  if (c >= 0x80) return {};
  char ch = static_cast<char>(c);
  if (Position p = letterPosition(ch); p.scan) return p;
  auto search = [&](const auto& caps) -> Position {
    for (const KeyCap& k : caps) {
      if (k.normal == ch) return {k.scan, false};
      if (k.shifted == ch) return {k.scan, true};
    }
    return {};
  };
  return layout == KeyboardLayout::Jp ? search(kJpCaps) : search(kUsCaps);
}

// Gives the character Shift types with the key whose plain character is c, or 0 if there is none.
// kittyKey() uses it when the terminal names neither the text nor the shifted code.
char shiftedOf(char32_t c, KeyboardLayout layout) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  auto search = [&](const auto& caps) -> char {
    for (const KeyCap& k : caps)
      if (k.normal == static_cast<char>(c) && k.shifted) return k.shifted;
    return 0;
  };
  if (c >= 0x80) return 0;
  return layout == KeyboardLayout::Jp ? search(kJpCaps) : search(kUsCaps);
}

// The control character Ctrl gives with a key, by the character on it.
std::uint8_t controlCharOf(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A' + 1);
  switch (c) {
    case '[': return 0x1B;
    case '\\': return 0x1C;
    case ']': return 0x1D;
    // control() turns byte 1Eh into "6" and 1Fh into "-", so both must lead back to the same byte
    // here. Ctrl+2 needs no case: its character is 0, the default.
    case '6':
    case '^': return 0x1E;
    case '-':
    case '_': return 0x1F;
    default: return 0;
  }
}

// The BIOS keystroke of a non-text key: plain, Shift, Ctrl, Alt.
struct FnKey {
  // The index is 0 plain, 1 Shift, 2 Ctrl, 3 Alt, and functional() picks the column. A scan of 0
  // makes it emit nothing.
  std::uint8_t scan[4], ch[4];
};

FnKey fn(std::uint8_t s0, std::uint8_t c0, std::uint8_t s1, std::uint8_t c1, std::uint8_t s2, std::uint8_t c2,
         std::uint8_t s3, std::uint8_t c3) {
  return {{s0, s1, s2, s3}, {c0, c1, c2, c3}};
}

// Gray keys type E0h; their keypad twins type 00h (or the digit).
FnKey grayKey(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
  return fn(plain, 0xE0, plain, 0xE0, ctrl, 0xE0, alt, 0);
}
// Keypad key in its navigation role: plain it types character 0, with Shift its digit.
FnKey padKey(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt, char digit) {
  return fn(plain, 0, plain, static_cast<std::uint8_t>(digit), ctrl, 0, alt, 0);
}
// The mirror of padKey(): plain it types the digit, with Shift the navigation code.
FnKey padDigit(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt, char digit) {
  return fn(plain, static_cast<std::uint8_t>(digit), plain, 0, ctrl, 0, alt, 0);
}
FnKey same(std::uint8_t scan) { return fn(scan, 0, scan, 0, scan, 0, scan, 0); }

using K = KeyDecoder;

FnKey functionalKey(int key) {
  switch (key) {
    case K::Esc: return fn(0x01, 0x1B, 0x01, 0x1B, 0x01, 0x1B, 0x01, 0);
    case K::Enter: return fn(0x1C, 0x0D, 0x1C, 0x0D, 0x1C, 0x0A, 0x1C, 0);
    case K::Tab: return fn(0x0F, 0x09, 0x0F, 0, 0x94, 0, 0xA5, 0);
    case K::Backspace: return fn(0x0E, 0x08, 0x0E, 0x08, 0x0E, 0x7F, 0x0E, 0);
    case K::Insert: return grayKey(0x52, 0x92, 0xA2);
    case K::Delete: return grayKey(0x53, 0x93, 0xA3);
    case K::Home: return grayKey(0x47, 0x77, 0x97);
    case K::End: return grayKey(0x4F, 0x75, 0x9F);
    case K::PageUp: return grayKey(0x49, 0x84, 0x99);
    case K::PageDown: return grayKey(0x51, 0x76, 0xA1);
    case K::Up: return grayKey(0x48, 0x8D, 0x98);
    case K::Down: return grayKey(0x50, 0x91, 0xA0);
    case K::Left: return grayKey(0x4B, 0x73, 0x9B);
    case K::Right: return grayKey(0x4D, 0x74, 0x9D);
    case K::KpBegin: return fn(0x4C, 0, 0x4C, '5', 0x8F, 0, 0x4C, 0);
    case K::KpMultiply: return fn(0x37, '*', 0x37, '*', 0x96, 0, 0x37, 0);
    case K::KpMinus: return fn(0x4A, '-', 0x4A, '-', 0x8E, 0, 0x4A, 0);
    case K::KpPlus: return fn(0x4E, '+', 0x4E, '+', 0x90, 0, 0x4E, 0);
    case K::KpDivide: return fn(0xE0, '/', 0xE0, '/', 0x95, 0, 0xA4, 0);
    case K::KpEnter: return fn(0x1C, 0x0D, 0x1C, 0x0D, 0x1C, 0x0A, 0xA6, 0);
    case K::KpInsert: return padKey(0x52, 0x92, 0xA2, '0');
    case K::KpDelete: return padKey(0x53, 0x93, 0xA3, '.');
    case K::KpHome: return padKey(0x47, 0x77, 0x97, '7');
    case K::KpEnd: return padKey(0x4F, 0x75, 0x9F, '1');
    case K::KpPageUp: return padKey(0x49, 0x84, 0x99, '9');
    case K::KpPageDown: return padKey(0x51, 0x76, 0xA1, '3');
    case K::KpUp: return padKey(0x48, 0x8D, 0x98, '8');
    case K::KpDown: return padKey(0x50, 0x91, 0xA0, '2');
    case K::KpLeft: return padKey(0x4B, 0x73, 0x9B, '4');
    case K::KpRight: return padKey(0x4D, 0x74, 0x9D, '6');
    case K::Kp0: return padDigit(0x52, 0x92, 0xA2, '0');
    case K::Kp1: return padDigit(0x4F, 0x75, 0x9F, '1');
    case K::Kp2: return padDigit(0x50, 0x91, 0xA0, '2');
    case K::Kp3: return padDigit(0x51, 0x76, 0xA1, '3');
    case K::Kp4: return padDigit(0x4B, 0x73, 0x9B, '4');
    case K::Kp5: return padDigit(0x4C, 0x8F, 0x4C, '5');
    case K::Kp6: return padDigit(0x4D, 0x74, 0x9D, '6');
    case K::Kp7: return padDigit(0x47, 0x77, 0x97, '7');
    case K::Kp8: return padDigit(0x48, 0x8D, 0x98, '8');
    case K::Kp9: return padDigit(0x49, 0x84, 0x99, '9');
    case K::KpDecimal: return padDigit(0x53, 0x93, 0xA3, '.');
    case K::NumLock: return same(0x45);
    case K::ScrollLock: return same(0x46);
    case K::F11: return fn(0x85, 0, 0x87, 0, 0x89, 0, 0x8B, 0);
    case K::F12: return fn(0x86, 0, 0x88, 0, 0x8A, 0, 0x8C, 0);
    // F13-F17 stand for the extra keys of Japanese keyboards (XFER, NFER ...).
    case K::F13: return same(0xA7);
    case K::F14: return same(0xAB);
    case K::F15: return same(0xAF);
    case K::F16: return same(0xB6);
    case K::F17: return same(0xB7);
    default: break;
  }
  // Relies on F1 to F10 being consecutive in the enum. Ctrl+F3 has i = 2 and gives scan 0x5E + 2 =
  // 0x60. F11 and F12 do not continue these runs and have their own cases above.
  if (key >= K::F1 && key <= K::F10) {
    auto i = static_cast<std::uint8_t>(key - K::F1);
    return fn(0x3B + i, 0, 0x54 + i, 0, 0x5E + i, 0, 0x68 + i, 0);
  }
  // Scan 0 in all four columns: functional() drops a key with no entry here.
  return same(0);
}

int letterKey(char final) {
  switch (final) {
    case 'A': return K::Up;
    case 'B': return K::Down;
    case 'C': return K::Right;
    case 'D': return K::Left;
    case 'H': return K::Home;
    case 'F': return K::End;
    case 'E': return K::KpBegin;
    case 'P': return K::F1;
    case 'Q': return K::F2;
    case 'R': return K::F3;
    case 'S': return K::F4;
    default: return K::Ignored;
  }
}

// The result is either an ASCII character (below 0x80) or a Special number, and decodeSs3() tells
// them apart by that bound. Letters not listed here, such as "P" for F1, fall through to
// letterKey().
int keypadKey(char final) {
  switch (final) {
    case 'j': return K::KpMultiply;
    case 'k': return K::KpPlus;
    case 'l': return ',';
    case 'm': return K::KpMinus;
    case 'n': return K::KpDecimal;
    case 'o': return K::KpDivide;
    case 'M': return K::KpEnter;
    case 'X': return '=';
    default: break;
  }
  // Needs Kp0 to Kp9 consecutive in the enum: "r" is two past "p" and gives Kp2.
  if (final >= 'p' && final <= 'y') return K::Kp0 + (final - 'p');
  return letterKey(final);
}

// The shift flag is set when the number alone already implies Shift, without a modifier parameter.
struct TildeKey {
  int key = K::Ignored;
  bool shift = false;
};

TildeKey tildeKey(int n, TerminalFlavor flavor) {
  switch (n) {
    case 1:
    case 7: return {K::Home};
    case 2: return {K::Insert};
    case 3: return {K::Delete};
    case 4:
    case 8: return {K::End};
    case 5: return {K::PageUp};
    case 6: return {K::PageDown};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return {K::F1 + (n - 11)};
    // The numbering skips 16, so F6 starts a new run: 15 is F5 and 17 is F6.
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return {K::F6 + (n - 17)};
    case 23: return {K::F11};
    case 24: return {K::F12};
    default: break;
  }
  // 25~ to 34~: VT220 F13-F20 to xterm, Shift+F1-F8 on the Linux console,
  // Shift+F3-F10 in rxvt.
  static constexpr int kHigh[] = {25, 26, 28, 29, 31, 32, 33, 34};
  // The index in kHigh, not n, selects the key, because the numbers have gaps. 28 is index 2:
  // Shift+F3 on the Linux console, Shift+F5 in rxvt, F15 elsewhere. There are no numbers past F17
  // in the enum, so outside those two flavors 32, 33 and 34 are ignored.
  for (int i = 0; i < 8; ++i) {
    if (kHigh[i] != n) continue;
    if (flavor == TerminalFlavor::Linux) return {K::F1 + i, true};
    if (flavor == TerminalFlavor::Rxvt) return {K::F3 + i, true};
    return i < 5 ? TildeKey{K::F13 + i} : TildeKey{};
  }
  return {};
}

// Returns a Special number, an ASCII character for the keypad's "=" and ",", or 0 when the code is
// an ordinary character that kittyKey() must treat as text.
int kittyFunctional(int code) {
  switch (code) {
    case 27: return K::Esc;
    case 13: return K::Enter;
    case 9: return K::Tab;
    case 127:
    case 8: return K::Backspace;
    case 57358: return K::Ignored;  // Caps Lock
    case 57359: return K::ScrollLock;
    case 57360: return K::NumLock;
    case 57409: return K::KpDecimal;
    case 57410: return K::KpDivide;
    case 57411: return K::KpMultiply;
    case 57412: return K::KpMinus;
    case 57413: return K::KpPlus;
    case 57414: return K::KpEnter;
    case 57415: return '=';
    case 57416: return ',';
    case 57417: return K::KpLeft;
    case 57418: return K::KpRight;
    case 57419: return K::KpUp;
    case 57420: return K::KpDown;
    case 57421: return K::KpPageUp;
    case 57422: return K::KpPageDown;
    case 57423: return K::KpHome;
    case 57424: return K::KpEnd;
    case 57425: return K::KpInsert;
    case 57426: return K::KpDelete;
    case 57427: return K::KpBegin;
    default: break;
  }
  if (code >= 57364 && code <= 57380) return K::F1 + (code - 57364);
  if (code >= 57399 && code <= 57408) return K::Kp0 + (code - 57399);
  if (code >= 57441 && code <= 57452) return K::ModifierKey;
  // Must stay after the ranges above, which lie inside this one and would otherwise be ignored.
  if (code >= 57344 && code <= 63743) return K::Ignored;  // other private-use keys
  return 0;
}

// xterm and kitty modifier parameters: 1 + bits (Shift 1, Alt 2, Ctrl 4,
// kitty's Meta 32 taken as Alt; Super and the lock bits are not BIOS keys).
KeyDecoder::Mods modsOf(int param) {
  // A missing, zero or negative parameter counts as no modifiers. 6 gives bits 5, that is Shift +
  // Ctrl.
  int m = param > 0 ? param - 1 : 0;
  KeyDecoder::Mods mods;
  mods.shift = m & 1;
  mods.alt = (m & 2) || (m & 32);
  mods.ctrl = m & 4;
  return mods;
}

// An Esc before a sequence adds Alt to its modifier parameter.
int withAlt(int modParam, bool alt) { return alt && !modsOf(modParam).alt ? modParam + 2 : modParam; }

struct Params {
  char leader = 0;
  std::vector<std::vector<int>> fields;
  // The fallback covers a missing field, a missing subfield and an empty number, stored as -1.
  int get(std::size_t field, std::size_t sub, int fallback) const {
    if (field >= fields.size() || sub >= fields[field].size() || fields[field][sub] < 0) return fallback;
    return fields[field][sub];
  }
};

// "1;5:3" -> {{1}, {5, 3}}; an empty number is -1.
Params parseParams(std::string_view p) {
  Params out;
  if (!p.empty() && p[0] >= '<' && p[0] <= '?') {
    out.leader = p[0];
    p.remove_prefix(1);
  }
  // There is at least one field with one number from the start, so the back() calls below have
  // something to work on even for an empty string.
  out.fields.push_back({-1});
  for (char c : p) {
    if (c == ';') {
      out.fields.push_back({-1});
    } else if (c == ':') {
      out.fields.back().push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& n = out.fields.back().back();
      n = (n < 0 ? 0 : n) * 10 + (c - '0');
      // Clamping after every digit keeps the next multiplication by 10 within int, however many
      // digits come, and keeps the value below 0x110000, where the Special numbers begin.
      if (n > 0x10FFFF) n = 0x10FFFF;
    }
  }
  return out;
}

// Length of the character a lead byte starts, or 0 for a byte that cannot start one: continuation
// bytes, C0h and C1h (overlong forms) and those above F4h.
int utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

KeyboardLayout keyboardLayoutFrom(const char* value, KeyboardLayout fallback) {
  auto is = [value](char a, char b) {
    return (value[0] == a || value[0] == a - 32) && (value[1] == b || value[1] == b - 32) && !value[2];
  };
  // Must run before is() is called, which reads value[0] to value[2]; two nonzero characters
  // guarantee that value[2] is at worst the terminator.
  if (!value || !value[0] || !value[1]) return fallback;
  if (is('j', 'p')) return KeyboardLayout::Jp;
  if (is('u', 's')) return KeyboardLayout::Us;
  return fallback;
}

KeyboardLayout keyboardLayoutFromEnvironment(KeyboardLayout fallback) {
  return keyboardLayoutFrom(std::getenv("ZORVA_KEYBOARD"), fallback);
}

KeyDecoder::KeyDecoder(KeyboardLayout layout, TerminalFlavor flavor, int codePage)
    : layout_(layout), flavor_(flavor), codePage_(codePage) {}

// A partial sequence is kept whole and parsed again from its Esc when more bytes come, so the
// parsers hold no state between calls: "Esc [ 1" followed by ";5A" reads as one Ctrl+Up.
void KeyDecoder::feed(std::string_view bytes) {
  buffer_.append(bytes);
  while (!buffer_.empty() && decodeOne(false) == Step::Done) {}
}

// Ends because a forced decodeOne() removes at least one byte each time.
void KeyDecoder::timeout() {
  while (!buffer_.empty()) decodeOne(true);
}

std::optional<Keystroke> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  Keystroke k = keys_.front();
  keys_.pop_front();
  return k;
}

// Drops unread bytes and queued keystrokes, but keeps the held modifiers and releasesKnown_.
void KeyDecoder::clear() {
  buffer_.clear();
  keys_.clear();
}

std::uint8_t KeyDecoder::heldShiftState() const {
  return (rightShift_ ? shift::RightShift : 0) | (leftShift_ ? shift::LeftShift : 0) |
         (ctrl_ ? shift::Ctrl : 0) | (alt_ ? shift::Alt : 0);
}

// Needs a non-empty buffer, as it reads b[0]. b is a view into buffer_, so the buffer may change
// only after the parser has returned; the erase therefore comes last.
KeyDecoder::Step KeyDecoder::decodeOne(bool final) {
  std::string_view b = buffer_;
  bool needMore = false;
  std::size_t used = b[0] == 0x1B ? decodeEsc(b, final, needMore) : decodeText(b, 0, needMore);
  if (needMore && !final) return Step::NeedMore;
  if (needMore) {
    // Nothing more came: the start stands for itself, and what came after
    // the Esc is read afresh.
    if (b[0] == 0x1B) control(0x1B, false);
    // Just one byte goes. A timed-out "Esc [ 1" becomes the Esc key, then "[" and "1" as typed
    // characters; a cut-off UTF-8 lead byte goes without a keystroke.
    used = 1;
  }
  buffer_.erase(0, used);
  return Step::Done;
}

// Esc starts a sequence only with "[", "O" or a second Esc (Alt with a
// sequence); before any other byte it is the Esc key, and that byte a key
// of its own, however fast it came (a typist, a paste, a script).
std::size_t KeyDecoder::decodeEsc(std::string_view b, bool final, bool& needMore) {
  if (b.size() < 2) {
    needMore = true;
    return 0;
  }
  if (b[1] == '[') return decodeCsi(b, 2, needMore, false);
  if (b[1] == 'O') return decodeSs3(b, 2, needMore, false);
  if (b[1] == 0x1B) {
    // Two Escs are undecided until the third byte: "[" or "O" makes them Alt with a sequence,
    // anything else makes the first a key of its own and leaves the second to be read again.
    if (b.size() < 3 && !final) {
      needMore = true;
      return 0;
    }
    if (b.size() >= 3 && b[2] == '[') return decodeCsi(b, 3, needMore, true);
    if (b.size() >= 3 && b[2] == 'O') return decodeSs3(b, 3, needMore, true);
  }
  control(0x1B, false);
  return 1;
}

// start is the index just after the "[". The result counts from the beginning of b, Esc prefix
// included, because decodeOne() erases that many bytes; 0 goes with needMore.
std::size_t KeyDecoder::decodeCsi(std::string_view b, std::size_t start, bool& needMore, bool alt) {
  if (b.size() > start && b[start] == '[') {  // the Linux console's F1-F5
    if (b.size() < start + 2) {
      needMore = true;
      return 0;
    }
    char f = b[start + 1];
    if (f >= 'A' && f <= 'E') functional(K::F1 + (f - 'A'), {false, false, alt});
    return start + 2;
  }
  std::size_t i = start, paramEnd = start;
  bool intermediate = false;
  for (; i < b.size(); ++i) {
    auto c = static_cast<std::uint8_t>(b[i]);
    if (i - start > 64) return i;  // no key is that long: drop it
    if (c >= 0x30 && c <= 0x3F && !intermediate) {
      // "$" lies in the intermediate range 20h-2Fh, so this test has to come before that one for
      // rxvt's "$" to end the sequence. "CSI 2 $" is then Shift+Insert.
      paramEnd = i + 1;
    } else if (c == '$' && flavor_ == TerminalFlavor::Rxvt) {
      break;
    } else if (c >= 0x20 && c <= 0x2F) {
      intermediate = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return i;  // not a sequence: what follows is read afresh
    }
  }
  if (i >= b.size()) {
    needMore = true;
    return 0;
  }
  char final = b[i];
  Params p = parseParams(b.substr(start, paramEnd - start));
  if (p.leader || (intermediate && final != '$')) return i + 1;  // a report, not a key
  // The second field is "modifiers:event", both 1 when absent. "5:3" is Ctrl, released.
  int modParam = p.get(1, 0, 1), event = p.get(1, 1, 1);
  Mods mods = modsOf(modParam);
  mods.alt = mods.alt || alt;
  // A release types nothing. The "u" form still goes to kittyKey(), which updates the held
  // modifiers from it.
  if (event == 3) {
    releasesKnown_ = true;
    if (final == 'u') kittyKey(p.get(0, 0, 0), 0, 0, modParam, 3, {});
    return i + 1;
  }
  if (event != 1) releasesKnown_ = true;
  switch (final) {
    case 'Z':
      mods.shift = true;
      functional(K::Tab, mods);
      break;
    case '~': {
      int n = p.get(0, 0, 0);
      if (n == 27) {  // modifyOtherKeys: CSI 27 ; mods ; char ~
        // kittyKey() works out the modifiers from the parameter itself, so Alt from an Esc prefix
        // has to be put into the number; the local mods would not reach it.
        kittyKey(p.get(2, 0, 0), 0, 0, withAlt(modParam, alt), 1, {});
        break;
      }
      TildeKey t = tildeKey(n, flavor_);
      mods.shift = mods.shift || t.shift;
      functional(t.key, mods);
      break;
    }
    // The first field is "code:shifted:base", the third the text as code points. "CSI 97:65;2 u"
    // is the "a" key with Shift, typing "A".
    case 'u': {
      std::u32string text;
      for (std::size_t s = 0; s < (p.fields.size() > 2 ? p.fields[2].size() : 0); ++s)
        if (p.fields[2][s] > 0) text += static_cast<char32_t>(p.fields[2][s]);
      kittyKey(p.get(0, 0, 0), p.get(0, 1, 0), p.get(0, 2, 0), withAlt(modParam, alt), event, text);
      break;
    }
    case '$':
    case '^':
    case '@': {  // rxvt: Shift, Ctrl, Ctrl+Shift
      TildeKey t = tildeKey(p.get(0, 0, 0), flavor_);
      // t.shift keeps the Shift that the number implies: in rxvt 25 is Shift+F3, so "25^" is
      // Ctrl+Shift+F3.
      mods.shift = final != '^' || t.shift;
      mods.ctrl = final != '$';
      functional(t.key, mods);
      break;
    }
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift+arrows
      mods.shift = true;
      functional(letterKey(static_cast<char>(final - 'a' + 'A')), mods);
      break;
    default: functional(letterKey(final), mods); break;
  }
  return i + 1;
}

// Up to three digits before the final letter are a modifier parameter: "Esc O 5 P" is Ctrl+F1.
// start and the result count as in decodeCsi().
std::size_t KeyDecoder::decodeSs3(std::string_view b, std::size_t start, bool& needMore, bool alt) {
  std::size_t i = start;
  int modParam = 0;
  while (i < b.size() && b[i] >= '0' && b[i] <= '9' && i - start < 3)
    modParam = modParam * 10 + (b[i++] - '0');
  if (i >= b.size()) {
    needMore = true;
    return 0;
  }
  char final = b[i];
  Mods mods = modsOf(modParam ? modParam : 1);
  mods.alt = mods.alt || alt;
  // The same lower-case letters mean Shift after CSI but Ctrl after SS3.
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl+arrows
    mods.ctrl = true;
    functional(letterKey(static_cast<char>(final - 'a' + 'A')), mods);
  } else if (int key = keypadKey(final); key < 0x80) {
    textKey(static_cast<char32_t>(key), static_cast<char32_t>(key), false, mods);
  } else {
    functional(key, mods);
  }
  return i + 1;
}

std::size_t KeyDecoder::decodeText(std::string_view b, std::size_t i, bool& needMore) {
  auto c = static_cast<std::uint8_t>(b[i]);
  if (c < 0x20 || c == 0x7F) {
    control(c, false);
    return i + 1;
  }
  if (c < 0x80) {
    Mods mods;
    // A plain byte carries no modifiers, so Shift is inferred from the layout: "A" or, on the US
    // layout, "!" can come only from a shifted key.
    mods.shift = c != ' ' && positionOf(c, layout_).shifted;
    textKey(c, c, false, mods);
    return i + 1;
  }
  // Has to precede the UTF-8 reading: a one-byte E9h would otherwise pass for the lead of a
  // three-byte character and wait for two more.
  if (charset_.isSingleByte()) {
    char32_t cp = charset_.codePointOfByte(c);
    if (cp) textKey(cp, cp, false, Mods{});
    return i + 1;  // C1 controls and bytes of no character are no keys
  }
  int len = utf8Length(c);
  if (len == 0) return i + 1;  // not UTF-8: dropped
  if (b.size() < i + len) {
    needMore = true;
    return 0;
  }
  // Keeps the payload bits of the lead byte: mask 1Fh for two bytes, 0Fh for three, 07h for four.
  char32_t cp = c & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    auto cont = static_cast<std::uint8_t>(b[i + k]);
    // Drops the broken character but not the byte that broke it, which may be an Esc or a key of
    // its own.
    if ((cont & 0xC0) != 0x80) return i + k;
    cp = (cp << 6) | (cont & 0x3F);
  }
  textKey(cp, cp, false, Mods{});
  return i + len;
}

void KeyDecoder::control(std::uint8_t byte, bool alt) {
  Mods mods;
  mods.alt = alt;
  switch (byte) {
    case 0x1B: return functional(K::Esc, mods);
    case 0x0D: return functional(K::Enter, mods);
    case 0x09: return functional(K::Tab, mods);
    case 0x08:
    case 0x7F: return functional(K::Backspace, mods);
    // Enter's Ctrl column types 0Ah, so a line feed comes out as the same character it came in as.
    case 0x0A: mods.ctrl = true; return functional(K::Enter, mods);
    default: break;
  }
  mods.ctrl = true;
  char32_t key = byte == 0      ? '2'
                 : byte == 0x1C ? '\\'
                 : byte == 0x1D ? ']'
                 : byte == 0x1E ? '6'
                 : byte == 0x1F ? '-'
                                : static_cast<char32_t>('a' + byte - 1);
  // The key is looked up on the US layout, where the characters chosen above sit. 03h becomes "c",
  // scan 0x2E, and controlCharOf() turns it back into 3.
  textKey(key, key, true, mods);
}

// Event 3 is a release; others count as down. Ctrl and Alt have one flag for both sides, and Meta
// counts as Alt, as in modsOf().
void KeyDecoder::trackModifierKey(int code, int event) {
  bool down = event != 3;
  switch (code) {
    case 57441: leftShift_ = down; break;
    case 57447: rightShift_ = down; break;
    case 57442:
    case 57448: ctrl_ = down; break;
    case 57443:
    case 57449:
    case 57446:
    case 57452: alt_ = down; break;
    default: break;
  }
}

void KeyDecoder::kittyKey(int code, int shifted, int base, int modParam, int event,
                          const std::u32string& text) {
  Mods mods = modsOf(modParam);
  int key = kittyFunctional(code);
  if (key == K::ModifierKey) {
    releasesKnown_ = true;
    trackModifierKey(code, event);
    return;
  }
  // Brings the flags back in step if a modifier's own event was missed. The parameter does not say
  // which Shift is held, so the left one is assumed unless a side is already known. This must
  // precede the return below so that releases update the flags too.
  if (releasesKnown_) {  // every event carries the modifiers held now
    ctrl_ = mods.ctrl;
    alt_ = mods.alt;
    if (!mods.shift)
      leftShift_ = rightShift_ = false;
    else if (!leftShift_ && !rightShift_)
      leftShift_ = true;
  }
  if (event == 3 || key == K::Ignored || code <= 0) return;
  if (key) return functional(key, mods);
  if (code < 0x20) return control(static_cast<std::uint8_t>(code), mods.alt);
  char32_t typed = static_cast<char32_t>(code);
  // The terminal's own text wins, then its shifted code, then the shifted character of the
  // selected layout.
  if (!text.empty()) {
    typed = text[0];
  } else if (mods.shift) {
    if (shifted > 0)
      typed = static_cast<char32_t>(shifted);
    else if (char s = shiftedOf(typed, layout_))
      typed = static_cast<char32_t>(s);
  }
  // The base code names the key by its place on a US keyboard, so a letter of another script still
  // gets a scan code: code 1092 with base 97 is found at the "a" key, 0x1E.
  bool usPosition = base > 0;
  textKey(typed, usPosition ? static_cast<char32_t>(base) : static_cast<char32_t>(code), usPosition, mods);
  for (std::size_t i = 1; i < text.size(); ++i) emitTyped(text[i], {});
}

void KeyDecoder::functional(int key, Mods mods) {
  if (key == K::Ignored || key == 0) return;
  if (key < 0x110000) return textKey(static_cast<char32_t>(key), static_cast<char32_t>(key), false, mods);
  FnKey f = functionalKey(key);
  // Alt outranks Ctrl and Ctrl outranks Shift when choosing the column; emit() still receives all
  // the modifiers.
  int column = mods.alt ? 3 : mods.ctrl ? 2 : mods.shift ? 1 : 0;
  if (f.scan[column] == 0) return;
  emit(f.scan[column], f.ch[column], mods);
}

// position finds the key and typed gives its character. If position is on no key, typed is tried
// on the selected layout, and failing that the character goes out without a scan code.
void KeyDecoder::textKey(char32_t typed, char32_t position, bool usPosition, Mods mods) {
  Position pos = positionOf(position, usPosition ? KeyboardLayout::Us : layout_);
  if (pos.scan == 0) pos = positionOf(typed, layout_);
  if (pos.scan == 0) return emitTyped(typed, mods);
  if (pos.scan == 0x39) return emit(0x39, ' ', mods);
  if (mods.alt) {
    // With Alt the top row has scan codes of its own: "1" is 0x02 + 0x76 = 0x78, and 0x0D becomes
    // 0x83. Alt is tested before Ctrl, so with both held the character is 0.
    bool topRow = pos.scan >= 0x02 && pos.scan <= 0x0D;
    return emit(topRow ? static_cast<std::uint8_t>(pos.scan + 0x76) : pos.scan, 0, mods);
  }
  if (mods.ctrl) {
    char32_t unshifted = position;
    if (unshifted >= 'A' && unshifted <= 'Z') unshifted += 32;
    return emit(pos.scan, controlCharOf(unshifted), mods);
  }
  std::string bytes;
  if (codePage_ == 932) {
    bytes = unicodeToSjis(typed);
  } else if (auto b = unicodeToCp437(typed)) {
    bytes = std::string(1, static_cast<char>(*b));
  }
  // A keystroke holds one character byte, so a two-byte Shift-JIS character is sent by emitTyped()
  // as two keystrokes.
  if (bytes.size() > 1) return emitTyped(typed, mods);
  // A key whose character the code page lacks still is its key.
  emit(pos.scan, bytes.empty() ? 0 : static_cast<std::uint8_t>(bytes[0]), mods);
}

// A character with no key of its own (accented letters, kana, kanji from
// an input method) arrives as the BIOS gives Alt+keypad input: scan 00h.
void KeyDecoder::emitTyped(char32_t cp, Mods mods) {
  std::string bytes;
  if (codePage_ == 932) {
    bytes = unicodeToSjis(cp);
  } else if (auto b = unicodeToCp437(cp)) {
    bytes = std::string(1, static_cast<char>(*b));
  }
  // The character is already composed, so Ctrl and Alt are not reported with it; Shift is. A
  // character the code page lacks leaves bytes empty and queues nothing.
  mods.ctrl = mods.alt = false;
  for (char c : bytes) emit(0, static_cast<std::uint8_t>(c), mods);
}

void KeyDecoder::emit(std::uint8_t scan, std::uint8_t ch, Mods mods) {
  // Mods does not tell left Shift from right, so one bit stands for either; heldShiftState() is
  // where the sides are told apart.
  std::uint8_t s = (mods.shift ? 1 : 0) | (mods.ctrl ? shift::Ctrl : 0) | (mods.alt ? shift::Alt : 0);
  keys_.push_back({scan, ch, s});
}

}  // namespace kd
