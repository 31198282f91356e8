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

std::string titleSequence(std::string_view text) {
  std::string out = "\x1b]2;";
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) continue;
    // U+0080 to U+009F, the C1 controls, in UTF-8.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      ++i;
      continue;
    }
    out += char(c);
  }
  return out + "\x1b\\";
}

std::string resetSequence(const TerminfoStrings& s, bool altScreen, bool paletteChanged, bool titlePushed) {
  std::string out = "\x1b[0m";
  if (titlePushed) out += kTitlePop;
  if (altScreen) {
    if (s.keyProtocols) out += kKittyPop;
    out += s.leaveAltScreen;
  }
  if (paletteChanged && s.palette) out += kPalette0Reset;
  return out + s.defaultCursor + s.showCursor + keyModesOffSequence(s);
}

}  // namespace kd
