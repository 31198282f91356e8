// The commands that set a window's mask or draw the screen again: SET PATH
// MASK (path and mask typed as one text), CHOICE PATH MASK (a mask of the
// configured list), CLEAR WINDOW (every file again), CHOICE MARK (only the
// marked entries) and REWRITE DISP. (the whole screen).
#pragma once
#include <string>
#include <string_view>

namespace kd {

struct Filer;
class Dos;

// What a text typed at "Mask : " asks for: the window's new path (empty
// when it stays) and its new mask. A path without a drive is on the drive
// of windowPath, the current window's.
struct MaskRequest {
  std::string path;
  std::string mask;
};
MaskRequest ParseMaskInput(const Dos& dos, std::string_view windowPath, std::string_view typed,
                           bool doubleByte);

void SetPathMask(Filer& f);     // SET PATH MASK
void ChoicePathMask(Filer& f);  // CHOICE PATH MASK
void ClearWindow(Filer& f);     // CLEAR WINDOW
void ChoiceMark(Filer& f);      // CHOICE MARK
void RewriteDisp(Filer& f);     // REWRITE DISP.

}  // namespace kd
