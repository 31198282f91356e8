/*
 * Fills the numbers, switches and option strings with their starting values, which stay in force
 * wherever KD.DEF has no record for them.
 */
#include "config/settings.h"

namespace kd {

void Settings::setDefaults() {
  // The position in the list is the record number less 700.
  static constexpr std::uint16_t kNumbers[num::Count] = {
      0x03, 0x0E, 0x0F, 0x02, 0x04, 0x0E, 0x05, 0x01, 0x02, 0x0F, 0x04,
      8, 0x27, 1, 32768, 32768, 0xFF, 0, 0x30, 0, 8, 0, 6};
  static constexpr std::uint8_t kSwitches[sw::Count] = {
      0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1,
      0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0};
  for (int i = 0; i < num::Count; ++i) numbers[i] = kNumbers[i];
  for (int i = 0; i < sw::Count; ++i) switches[i] = kSwitches[i];
  options[opt::SortOrder] = "YVDen";
  options[opt::CompareOptions] = "fn";
  options[opt::BatchHeader] = "";
  static constexpr char kFrame[] = {'\xC9', '\xCD', '\xBB', '\xBA', '\xBA', '\xC8', '\xCD', '\xBC'};
  // The array has no closing zero, so its length of 8 must be passed.
  options[opt::FrameChars] = std::string_view(kFrame, sizeof kFrame);
}

}  // namespace kd
