/*
 * Holds the start values of the settings and copies them into a record, choosing the frame
 * characters by code page.
 */
#include "model/settings.h"

namespace kd {

void Settings::setDefaults(bool doubleByte) {
  // The 23 values given cover indexes 0 to 22; the language sets the other nine to zero. The order
  // must follow the num enum.
  static constexpr std::uint16_t kNumbers[num::Count] = {0x03, 0x0E, 0x0F, 0x02, 0x04, 0x0E, 0x05,  0x01,
                                                         0x02, 0x0F, 0x04, 8,    0x27, 1,    32768, 32768,
                                                         0xFF, 0,    0x30, 0,    8,    0,    6};
  static constexpr std::uint8_t kSwitches[sw::Count] = {0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1,
                                                        1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < num::Count; ++i) numbers[i] = kNumbers[i];
  for (int i = 0; i < sw::Count; ++i) switches[i] = kSwitches[i];
  options[opt::SortOrder] = "YVDen";
  options[opt::CompareOptions] = "fn";
  options[opt::BatchHeader] = "";
  // Code page 437 has double-line box characters; a DOS/V screen draws its
  // single-line box from the codes 01h to 06h.
  static constexpr char kDoubleLines[] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xBA', '\xC8', '\xCD', '\xBC'};
  static constexpr char kDosVLines[] = {'\x01', '\x06', '\x02', '\x05', '\x05', '\x03', '\x06', '\x04'};
  const char* frame = doubleByte ? kDosVLines : kDoubleLines;
  // The arrays have no terminating zero, so the length is passed. Both hold eight characters, from
  // the top left corner to the bottom right.
  options[opt::FrameChars] = std::string_view(frame, sizeof kDoubleLines);
}

}  // namespace kd
