/*
 * Takes the user's answers on the console: an edited line with history, a yes or no, or a choice
 * from a paged list. For a line, an Editor loops over reading a raw key, changing text or cursor,
 * bringing the cursor back into the field and redrawing. The cursor is split into o_, the text
 * position at the field's left edge, and c_, its distance from there; editing steps may push c_
 * out of range, and keepInField must follow them before the redraw. Accepted lines go to the
 * history in the state block, oldest first and without duplicates. The yes/no question and the
 * list read through WaitKey instead, which gives key codes and modifiers.
 */
#include "console/line_input.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/double_byte.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "model/settings.h"
#include "model/state_block.h"

namespace kd {

namespace {

// AddToHistory cuts a line to this length before comparing as well as storing, so a longer line
// still matches its earlier entry.
constexpr std::size_t kHistoryText = 128;

// Needs i below count. The later entries move down one slot and the freed last slot is zeroed in
// full, so no old text stays behind its length. Only the caller's count changes; historyCount is
// left to the caller.
void RemoveHistoryEntry(StateBlock& s, int& count, int i) {
  for (int j = i; j + 1 < count; ++j) s.history[j] = s.history[j + 1];
  PStr<128>& last = s.history[count - 1];
  last.clear();
  std::memset(last.data, 0, sizeof last.data);
  --count;
}

// The macro help reads the same in both builds.
constexpr std::string_view kMacroHelp[] = {
    "MACRO CHARACTERS ---",
    " $C .. Current file or directory",
    " $X .. Removed extension from $C",
    " $D .. Current-drive name",
    " $P .. Current-Window's path",
    " $p .. Added \"\\\" in $P ",
    " $O .. Otherside-Window's path",
    " $o .. Added \"\\\" in $O ",
    " $M .. Marked file",
    " $m .. Removed extension from $M",
    " $T .. Marked files",
    " $t .. Removed extension from $T",
    " $! .. Wait key after execution",
    " %EnvName% .. ",
    "          Environment variable",
};

// One LineInput: the text, the field and the cursor in it. Indexes into
// the text count from 1, as the cursor p = o + c does.
class Editor {
 public:
  // The field starts where the prompt left the cursor, so the prompt must be written first. The
  // text is cut at once if it exceeds the capacity.
  Editor(const Screens& s, StateBlock& state, std::string& text, std::size_t capacity, bool insert)
      : s_(s),
        screen_(s.screen),
        state_(state),
        text_(text),
        capacity_(std::min(capacity, kMaxInput + text.size())),
        insert_(insert) {
    cut();
    x0_ = CursorX(screen_);
    y0_ = CursorY(screen_);
    // Leaves a cell for the cursor behind the field. In a window 80 wide on 80 columns, with the
    // prompt ending at x0_ = 10, the field is 78 - 10 = 68 cells, 10 to 77, and the cursor can
    // stand on 78.
    int room = std::min(screen_.state.columns - 2, screen_.state.window.width()) - x0_;
    fw_ = std::max(room, 1);
    // One past the newest entry, so that the first Up recalls the newest.
    h_ = HistoryCount(state_);
  }

  // Returns true on Enter, false on Esc.
  bool run(int start) {
    place(start);
    redraw();
    for (;;) {
      SetCursorShape(screen_, insert_ ? cursor_shape::Block : cursor_shape::Underline);
      RawKey k = ReadRawKey(screen_);
      if (!k.extended && k.code == keycode::CR) return accept();
      if (!k.extended && k.code == keycode::Esc) return abandon();
      if (!k.extended) {
        act(k.code);
      } else {
        // An extended key between the two bytes ends the pair: the next byte typed counts as a new
        // character.
        secondByteDue_ = false;
      }
      keepInField();
      redraw();
    }
  }

 private:
  long p() const { return o_ + c_; }
  long length() const { return long(text_.size()); }
  bool pairAt(long n) const { return n >= 1 && IsDoubleByteAt(screen_.doubleByte, text_, std::size_t(n)); }
  void cut() {
    if (text_.size() > capacity_) text_.resize(capacity_);
  }

  // A negative start means after the end. A text longer than the field is scrolled to put start in
  // the middle: with fw_ = 68, start 100 of 200 gives c_ = 34 and o_ = 66. Near the beginning o_
  // falls below 1, which keepInField repairs.
  void place(int start) {
    long L = length();
    o_ = 1;
    if (start < 0) {
      placeAfterEnd();
    } else if (L < fw_) {
      c_ = std::clamp<long>(start, 1, L + 1) - 1;
    } else {
      c_ = fw_ / 2;
      o_ = std::clamp<long>(start, 1, L + 1) - c_;
    }
    keepInField();
  }

  void placeAfterEnd() {
    long L = length();
    if (L < fw_) {
      o_ = 1;
      c_ = L;
    } else {
      // Shows the tail of the text: 200 characters in 68 cells give o_ = 133 and c_ = 68, so p()
      // is 201, one past the end.
      o_ = L - fw_ + 1;
      c_ = fw_;
    }
  }

  void act(std::uint8_t key) {
    // Ctrl+V counts as typed because the byte it quotes may be the second half of a pair begun
    // just before.
    bool typed = key == 0x16 || key == 0x14 || key >= 0x20;
    if (!typed) secondByteDue_ = false;
    switch (key) {
      case keycode::Left: left(); break;
      case keycode::Right: right(); break;
      case keycode::BS: backspace(); break;
      case keycode::Del: erase(); break;
      case keycode::Ins: insert_ = !insert_; break;
      case keycode::Clr: clear(); break;
      case keycode::Up: recall(-1); break;
      case keycode::Down: recall(+1); break;
      // The quoted byte goes straight to put, so even Enter or Esc lands in the text instead of
      // ending the input.
      case 0x16: put(ReadKeyRaw(screen_)); break;  // Ctrl+V: the next byte as it is
      case keycode::Tab: showDosScreen(); break;
      case keycode::Help: toggleHelp(); break;
      default:
        if (key == 0x14 || key >= 0x20) put(key);  // Ctrl+T is a character
        break;
    }
  }

  void left() {
    // pairAt is true for either half of a pair, so testing the byte before the cursor is enough to
    // step over both. c_ may turn negative here; keepInField then scrolls.
    if (p() > 1) c_ -= (pairAt(p() - 1) && p() > 2) ? 2 : 1;
  }
  void right() {
    if (p() < length() + 1) c_ += pairAt(p()) ? 2 : 1;
  }
  void backspace() {
    if (p() <= 1) return;
    int n = (pairAt(p() - 1) && p() > 2) ? 2 : 1;
    // p() counts from 1 and erase from 0: with the cursor at 4 and n = 1, index 2 goes, the third
    // character.
    text_.erase(std::size_t(p() - 1 - n), std::size_t(n));
    c_ -= n;
  }
  void erase() {
    if (p() < length() + 1) text_.erase(std::size_t(p() - 1), pairAt(p()) ? 2 : 1);
  }
  void clear() {
    text_.clear();
    o_ = 1;
    c_ = 0;
    h_ = HistoryCount(state_);
  }
  // Past either end of the history nothing changes. Otherwise the entry replaces the line, and
  // what was typed there is not kept.
  void recall(int step) {
    int next = h_ + step;
    if (next < 0 || next >= HistoryCount(state_)) return;
    h_ = next;
    text_ = state_.history[h_].str();
    cut();
    placeAfterEnd();
  }
  // In overwrite mode a typed double-byte character replaces one
  // character: its first byte takes that character's place, its second
  // byte goes in after it.
  void put(std::uint8_t b) {
    char ch = static_cast<char>(b);
    std::size_t at = std::size_t(p() - 1);
    bool second = secondByteDue_;
    // A second byte can itself have a lead byte's value; it must not start another pair.
    secondByteDue_ = !second && screen_.doubleByte && IsLeadByte(b);
    if (insert_ || second || p() > length()) {
      text_.insert(at, 1, ch);
    } else {
      text_.replace(at, pairAt(p()) ? 2 : 1, 1, ch);
    }
    // At full capacity the cut drops the last byte, perhaps the new one, while c_ still advances;
    // keepInField brings the cursor back.
    cut();
    ++c_;
  }

  // The cursor stays in the field and on the text (at most after its end).
  void keepInField() {
    // Both corrections move o_ by as much as c_, so p() stays the same and only the view scrolls.
    if (c_ > fw_) {
      o_ += c_ - fw_;
      c_ = fw_;
    }
    if (c_ < 0) {
      o_ += c_;
      c_ = 0;
    }
    if (o_ < 1) {
      // Keeps p() while moving the left edge to 1: o_ = -33 with c_ = 34 becomes o_ = 1 with c_ =
      // 0, position 1 both times.
      c_ = std::max<long>(c_ + o_ - 1, 0);
      o_ = 1;
    }
    // A text cut to its capacity can leave the cursor past its end.
    if (p() > length() + 1) {
      o_ = std::clamp<long>(o_, 1, length() + 1);
      c_ = length() + 1 - o_;
    }
  }

  void redraw() {
    SetCursorShape(screen_, cursor_shape::Hidden);
    MoveTo(screen_, x0_, y0_);
    std::string shown = o_ <= length() ? text_.substr(std::size_t(o_ - 1), std::size_t(fw_)) : "";
    // Padding to the full field width wipes characters left over from a longer text.
    shown.resize(std::size_t(fw_), ' ');
    WriteText(screen_, shown);
    MoveTo(screen_, x0_ + int(c_), y0_);
  }

  void showDosScreen() {
    // The help lives in the saved filer screen: put it away first, or the
    // DOS screen switch would save over the screen it hides.
    if (help_) toggleHelp();
    ShowDosScreen(s_);
    ReadKeyRaw(screen_);
    ShowFilerScreen(s_);
    OpenMessageArea(screen_);
  }

  void toggleHelp() {
    if (help_) {
      RestoreScreen(s_);
    } else {
      SaveScreen(s_);
      Window other = Window(state_.currentWindow).other();
      OpenPopup(screen_, other);
      WriteLine(screen_, "HELP");
      OpenPopupInside(screen_, other);
      ClearArea(screen_);
      for (std::size_t i = 0; i < std::size(kMacroHelp); ++i) {
        WriteText(screen_, kMacroHelp[i]);
        if (i + 1 < std::size(kMacroHelp)) WriteLine(screen_);
      }
    }
    help_ = !help_;
    // The help's popup changed the text window, and redraw places the cursor relative to the
    // message area.
    OpenMessageArea(screen_);
  }

  bool accept() {
    if (help_) {
      toggleHelp();
      redraw();
    }
    AddToHistory(state_, text_);
    SetCursorShape(screen_, cursor_shape::Hidden);
    WriteLine(screen_);
    return true;
  }

  // The help goes first, since toggleHelp makes the message area current again and ClearArea
  // clears whatever window is current.
  bool abandon() {
    SetCursorShape(screen_, cursor_shape::Hidden);
    if (help_) toggleHelp();
    ClearArea(screen_);
    return false;
  }

  Screens s_;
  Console& screen_;
  StateBlock& state_;
  std::string& text_;
  std::size_t capacity_;
  bool insert_;
  int x0_ = 1, y0_ = 1, fw_ = 1;
  long o_ = 1, c_ = 0;
  int h_ = 0;
  bool help_ = false;
  bool secondByteDue_ = false;  // the last byte put in started a double-byte character
};

}  // namespace

// text is edited in place, so it holds the changes even when Esc makes this return false. start
// counts from 1, or is negative for the end; insert is just the mode to begin with.
bool LineInput(const Screens& s, StateBlock& state, std::string& text, std::size_t capacity, int start,
               bool insert) {
  ScopedLayer prompt(s.screen, ScreenLayer::Place::MessageArea);
  return Editor(s, state, text, capacity, insert).run(start);
}

// Limits the stored count to the slots there are, so that a larger value cannot index past the
// history.
int HistoryCount(const StateBlock& s) { return std::min<int>(s.historyCount, kHistorySlots); }

void AddToHistory(StateBlock& s, std::string_view text) {
  int count = HistoryCount(s);
  text = text.substr(0, kHistoryText);
  // After a removal the next entry has moved into slot i, so i stays. Adding A to A, B, C thus
  // gives B, C, A.
  for (int i = 0; i < count;) {
    if (s.history[i].view() == text) {
      RemoveHistoryEntry(s, count, i);
    } else {
      ++i;
    }
  }
  if (count >= kHistorySlots) RemoveHistoryEntry(s, count, 0);
  s.history[count] = text;
  s.historyCount = static_cast<std::uint8_t>(count + 1);
}

// Walks from the start because a byte's role depends on those before it. For a lead byte, its
// second byte and a letter, positions 1 and 2 give true and 3 gives false. A lead byte at the very
// end is no pair.
bool IsDoubleByteAt(bool doubleByte, std::string_view text, std::size_t n) {
  if (!doubleByte) return false;
  for (std::size_t i = 1; i <= text.size() && i <= n;) {
    bool pair = IsLeadByte(static_cast<std::uint8_t>(text[i - 1])) && i < text.size();
    if (pair && (n == i || n == i + 1)) return true;
    i += pair ? 2 : 1;
  }
  return false;
}

Answer AskYesNo(Console& screen) {
  ScopedLayer question(screen, ScreenLayer::Place::MessageArea);
  SetCursorShape(screen, cursor_shape::Block);
  Answer answer = Answer::No;
  for (;;) {
    std::uint8_t key = WaitKey(screen);
    // The key table gives letters in lower case, so one comparison serves for each. Keys without a
    // meaning here beep and the wait goes on.
    if (key >= 'a' && key <= 'z') key -= 0x20;
    if (key == 'Y' || key == keycode::CR) {
      answer = Answer::Yes;
      break;
    }
    if (key == 'N' || key == keycode::Space || key == keycode::Esc) {
      answer = key == keycode::Esc ? Answer::Esc : Answer::No;
      break;
    }
    Beep(screen);
  }
  WriteLine(screen);
  SetCursorShape(screen, cursor_shape::Hidden);
  return answer;
}

namespace {

int PageOf(int line) { return (line - 1) / kChoicePage; }
// Lines count from 1 and row 1 holds the title, so a page's first line is drawn on row 2.
int RowOf(int line) { return (line - 1) % kChoicePage + 2; }

// Lists pad their lines to one width; a page with fewer lines blanks the
// rows of the missing ones to that width, so no line of another page stays.
int PadWidth(const ChoiceList& list) {
  // Item 0 is the title and does not count towards the width.
  std::size_t w = 0;
  for (std::size_t k = 1; k < list.item.size(); ++k) w = std::max(w, list.item[k].size());
  return int(w);
}

void DrawItem(Console& screen, const ChoiceList& list, int k, int pad) {
  MoveTo(screen, 1, RowOf(k));
  if (list.item[k].empty()) {
    WriteSpaces(screen, pad);
  } else {
    WriteText(screen, list.item[k].view());
  }
}

void DrawPage(Console& screen, const ChoiceList& list, int line, int pad) {
  int firstOfPage = PageOf(line) * kChoicePage + 1;
  for (int k = firstOfPage; k < firstOfPage + kChoicePage && k < int(list.item.size()); ++k)
    DrawItem(screen, list, k, pad);
}

}  // namespace

// Needs a title and at least one item, as std::clamp requires its lower bound not to exceed the
// upper. Any key that does not move the cursor ends the choice; key and modifiers tell the caller
// which it was, and Esc sets cursor to 0.
void ChooseFromList(Console& screen, const ChoiceList& list, int first, int last, int& cursor,
                    std::uint8_t& modifiers, std::uint8_t& key) {
  last = std::clamp(last, 1, int(list.item.size()) - 1);
  first = std::clamp(first, 1, last);
  cursor = std::clamp(cursor, first, last);
  ScopedLayer menu(screen, ScreenLayer::Place::Popup, screen.state.popupWindow);
  int pad = PadWidth(list);
  SetColour(screen, screen.settings.number(num::TitleColour));
  MoveTo(screen, 1, 1);
  WriteText(screen, list.item[0].view());
  SetColour(screen, screen.settings.number(num::TextColour));
  DrawPage(screen, list, cursor, pad);
  for (;;) {
    SetColour(screen, colour::Reverse);
    DrawItem(screen, list, cursor, pad);
    // Set back before the wait, so that items redrawn after a move are not in reverse.
    SetColour(screen, colour::BrightWhite);
    key = WaitKey(screen);
    modifiers = screen.state.lastModifiers;
    if (screen.settings.on(sw::DiamondKeys)) TranslateDiamond(modifiers, key);
    int old = cursor;
    if (key == keycode::Up) {
      if (cursor <= first) continue;
      --cursor;
      // Moving up onto a multiple of kChoicePage lands on the last line of the page before, which
      // needs a full redraw. Within a page, redrawing the old item removes its highlight.
      cursor % kChoicePage == 0 ? DrawPage(screen, list, cursor, pad) : DrawItem(screen, list, old, pad);
    } else if (key == keycode::Down) {
      if (cursor >= last) continue;
      ++cursor;
      cursor % kChoicePage == 1 ? DrawPage(screen, list, cursor, pad) : DrawItem(screen, list, old, pad);
    } else if (key == keycode::PgUp) {
      if (PageOf(cursor) == 0) continue;
      cursor = std::max((PageOf(cursor) - 1) * kChoicePage + 1, first);
      DrawPage(screen, list, cursor, pad);
    } else if (key == keycode::PgDn) {
      // With a later page certain to exist, its first line cannot lie beyond last, so no clamp is
      // needed as it is for PgUp and first.
      if (PageOf(cursor) >= PageOf(last)) continue;
      cursor = (PageOf(cursor) + 1) * kChoicePage + 1;
      DrawPage(screen, list, cursor, pad);
    } else {
      if (key == keycode::Esc) cursor = 0;
      return;
    }
  }
}

}  // namespace kd
