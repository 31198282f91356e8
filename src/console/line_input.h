// Asking the user: a one-line editor with the shared 32-entry history of
// the state block, the yes/no question and the list menu of the popups.
// LineInput and AskYesNo tell their caller whether Esc ended them, which
// stops what asked.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "base/pstr.h"
#include "model/screen_buffers.h"

namespace kd {

struct StateBlock;

constexpr int kHistorySlots = 32;
constexpr std::size_t kMaxInput = 255;

// Edits text in place from the console cursor to the screen's last column
// but one. start -1: cursor after the end; else the 1-based index the
// cursor starts on. Enter accepts (and records the text in the history in
// state) and returns true; Esc returns false and leaves the console window
// cleared. The text is never longer than capacity, which is at most 255
// beyond the text given (a line that already holds long names is not cut).
// Tab shows the DOS screen and the help key the macro help, through the
// saved screens.
[[nodiscard]] bool LineInput(const Screens& s, StateBlock& state, std::string& text, std::size_t capacity,
                             int start = -1, bool insert = true);
template <std::size_t N>
[[nodiscard]] bool LineInput(const Screens& s, StateBlock& state, PStr<N>& text, int start = -1,
                             bool insert = true) {
  std::string edited = text.str();
  bool accepted = LineInput(s, state, edited, N, start, insert);
  text = edited;
  return accepted;
}

// The history rule of Enter: the text's older copies go, then the oldest
// entry when all 32 are used; the text becomes the newest.
void AddToHistory(StateBlock& s, std::string_view text);
int HistoryCount(const StateBlock& s);  // its historyCount, never above 32

// True when the character covering byte n (1-based) of text is a
// double-byte pair (only on a double-byte system).
bool IsDoubleByteAt(bool doubleByte, std::string_view text, std::size_t n);

// Y or Enter: yes; N or Space: no; Esc: no, and what asked stops; any
// other key beeps.
enum class Answer { Yes, No, Esc };
[[nodiscard]] Answer AskYesNo(Console& screen);

// Item 0 is the title, items 1 to 1024 the lines.
struct ChoiceList {
  std::array<PStr<37>, 1025> item;
};
constexpr int kChoicePage = 15;

// A menu in the current console window (normally the popup). cursor is the
// starting line, then the chosen one, 0 after Esc; key and modifiers are
// those of the key that ended it.
void ChooseFromList(Console& screen, const ChoiceList& list, int first, int last, int& cursor,
                    std::uint8_t& modifiers, std::uint8_t& key);

}  // namespace kd
