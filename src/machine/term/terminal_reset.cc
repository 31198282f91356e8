#include "machine/term/terminal_reset.h"

namespace kd {
namespace {

// Kitty keyboard protocol: disambiguate, event types, alternate keys, all
// keys as escapes, associated text (1+2+4+8+16). Pushed and popped, so the
// shell's own flags come back.
constexpr const char* kKittyPush = "\x1b[>31u";
constexpr const char* kKittyPop = "\x1b[<u";
constexpr const char* kOtherKeysOn = "\x1b[>4;2m";
constexpr const char* kOtherKeysOff = "\x1b[>4m";
constexpr const char* kPalette0Reset = "\x1b]104;0\x07";

}  // namespace

std::string keyModesOnSequence(const TerminfoStrings& s) {
  std::string out = s.keypadOn;
  if (s.keyProtocols) out = out + kOtherKeysOn + kKittyPush;
  return out;
}

std::string keyModesOffSequence(const TerminfoStrings& s) {
  std::string out;
  if (s.keyProtocols) out = out + kKittyPop + kOtherKeysOff;
  return out + s.keypadOff;
}

std::string resetSequence(const TerminfoStrings& s, bool altScreen, bool paletteChanged) {
  std::string out = "\x1b[0m";
  if (altScreen) {
    if (s.keyProtocols) out += kKittyPop;
    out += s.leaveAltScreen;
  }
  if (paletteChanged && s.palette) out += kPalette0Reset;
  return out + s.defaultCursor + s.showCursor + keyModesOffSequence(s);
}

}  // namespace kd
