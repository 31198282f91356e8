/*
 * Asks for a new attribute set or time stamp in the message area, turns the typed text into DOS
 * bits and hands it to the chosen entries. Both commands wrap the DOS call in a callback for
 * ApplyToEntries, which picks the entries, reports the outcomes and reloads the window. The text
 * is parsed once, before the first entry is touched, so the entries get the same value. Leaving a
 * prompt with Esc returns before that point and changes nothing.
 */
#include "commands/info/set_attributes.h"

#include <cstdio>
#include <functional>
#include <optional>

#include "commands/files/file_ops.h"
#include "commands/info/info_formats.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"

namespace kd {

namespace {

using Change = std::function<bool(const std::string& path)>;

void ReportChange(Console& screen, std::string_view shown, bool done) {
  WriteText(screen, std::string(shown) + " ");
  WriteLine(screen, done ? tr("Done....") : tr("Cannot change"));
}

// The marked entries, else the cursor entry; ".." and the volume label
// are left alone. The window is re-read afterwards.
void ApplyToEntries(const WindowLoad& v, const Change& change) {
  std::vector<EntrySnapshot> list = SnapshotEntries(v.listings(), CurrentWindow(v.state));
  std::string here = CurrentPath(v.state).str();
  bool done = false;
  for (const EntrySnapshot& e : list) {
    if (!e.marked) continue;
    // Set before the check below: a mark on ".." alone still counts as a mark, so the cursor entry
    // is not changed in its place.
    done = true;
    if (!NeverHandled(e)) ReportChange(v.screen(), e.name, change(here + e.name));
  }
  // k counts from 1 and the list from 0. The range test also covers an empty listing, where there
  // is no entry to change.
  int k = CurrentEntryIndex(v.state, v.listings());
  if (!done && k >= 1 && k <= int(list.size()) && !NeverHandled(list[std::size_t(k - 1)])) {
    std::string path = CurrentFile(v.state).str();
    ReportChange(v.screen(), path, change(path));
  }
  // Runs even when nothing was changed; passing the cursor's file lets the reloaded window put the
  // cursor back on it.
  LoadWindow(v, CurrentWindow(v.state), CurrentFile(v.state).str());
}

// Nothing when the cursor is on no entry, as in an empty listing; the callers then fill the field
// with a default.
std::optional<EntrySnapshot> CursorEntry(const StateBlock& s, const Listings& l) {
  std::vector<EntrySnapshot> list = SnapshotEntries(l, CurrentWindow(s));
  int k = CurrentEntryIndex(s, l);
  if (k < 1 || k > int(list.size())) return std::nullopt;
  return list[std::size_t(k - 1)];
}

// Letters count in either case and any order, and other characters are skipped, so the "_" of the
// prompt's own text does no harm: "r__a" gives read-only and archive. Empty text gives 0, which
// clears the four bits.
std::uint8_t AttributesFrom(std::string_view text) {
  std::uint8_t a = 0;
  for (char c : text) {
    switch (c) {
      case 'r':
      case 'R': a |= attr::ReadOnly; break;
      case 'h':
      case 'H': a |= attr::Hidden; break;
      case 's':
      case 'S': a |= attr::System; break;
      case 'a':
      case 'A': a |= attr::Archive; break;
      default: break;
    }
  }
  return a;
}

// Three decimal numbers with two separators, each within its range.
bool ReadTriple(std::string_view text, char separator, const int low[3], const int high[3], int out[3]) {
  for (int i = 0; i < 3; ++i) {
    // The last part takes the whole rest, so a surplus separator fails the digit test: "1-2-3-4"
    // leaves "3-4" as its third part.
    std::size_t end = i < 2 ? text.find(separator) : text.size();
    if (end == std::string_view::npos) return false;
    std::string_view part = text.substr(0, end);
    // Four digits at most keep n below 10000, so the sum cannot overflow.
    if (part.empty() || part.size() > 4) return false;
    int n = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    if (n < low[i] || n > high[i]) return false;
    out[i] = n;
    text.remove_prefix(i < 2 ? end + 1 : end);
  }
  return true;
}

// The month must already be 1 to 12, as it indexes the table. 2000 is a leap year, 2100 is not.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The packed date, or nothing for a date DOS cannot hold.
std::optional<std::uint32_t> PackedDate(Dos& dos, std::string_view text) {
  if (text.empty()) {
    DosDateTime now = dos.getDateTime();
    return std::uint32_t(((now.year - 1980) << 9) | (now.month << 5) | now.day);
  }
  static constexpr int low[3] = {1980, 1, 1}, high[3] = {2107, 12, 31};
  int v[3];
  // The order matters: v is filled, and its month fit for DaysIn, only once ReadTriple has
  // succeeded.
  if (!ReadTriple(text, '-', low, high, v) || v[2] > DaysIn(v[0], v[1])) return std::nullopt;
  // Years count from 1980: 1999-12-31 becomes 19 << 9 | 12 << 5 | 31, which is 279Fh.
  return std::uint32_t(((v[0] - 1980) << 9) | (v[1] << 5) | v[2]);
}

std::optional<std::uint32_t> PackedTime(Dos& dos, std::string_view text) {
  if (text.empty()) {
    DosDateTime now = dos.getDateTime();
    return std::uint32_t((now.hour << 11) | (now.minute << 5) | (now.second / 2));
  }
  static constexpr int low[3] = {0, 0, 0}, high[3] = {23, 59, 59};
  int v[3];
  if (!ReadTriple(text, ':', low, high, v)) return std::nullopt;
  // Seconds are kept in steps of two, so an odd second loses one: 13:14:17 is stored as 13:14:16,
  // 69C8h.
  return std::uint32_t((v[0] << 11) | (v[1] << 5) | (v[2] / 2));
}

bool SetTime(Dos& dos, const std::string& path, std::uint32_t dosTime) {
  std::uint16_t h = 0;
  // Opening for reading is enough to set the time, so a read-only file can be stamped too. What
  // cannot be opened, such as a directory, is reported as refused.
  if (!ok(dos.open(path, open_mode::Read, h))) return false;
  bool set = ok(dos.setFileTime(h, dosTime));
  // close stands first in the expression so that the handle is given back even when setting the
  // time failed.
  return ok(dos.close(h)) && set;
}

bool Ask(const Screens& screens, StateBlock& s, std::string_view prompt, std::string& text) {
  WriteText(screens.screen, prompt);
  return LineInput(screens, s, text, 255, 1, false);
}

}  // namespace

void SetFileAttributes(Filer& f) {
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
  std::optional<EntrySnapshot> e = CursorEntry(f.state(), f.listings());
  std::string text = AttributeText(e ? e->attr : 0);
  WriteLine(f.screen, tr("Change Attibute ----"));
  if (!Ask(f.screens(), f.state(), tr(" Attr (rhsa): "), text)) return;
  std::uint8_t attrs = AttributesFrom(text);
  ApplyToEntries(f.windowLoad(),
                 [&](const std::string& path) { return ok(f.machine.dos.setAttributes(path, attrs)); });
}

void SetTimeStamp(Filer& f) {
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
  std::optional<EntrySnapshot> e = CursorEntry(f.state(), f.listings());
  // Without an entry the field starts at the earliest DOS date: bit 21 is month 1 and bit 16 day
  // 1, with year and time zero, so 1980-01-01 00:00:00.
  std::string stamp = DateTimeText(e ? e->time : (1u << 21 | 1u << 16));
  // The date fills ten columns and two blanks follow, so the time starts at column 12.
  std::string date = stamp.substr(0, 10), time = stamp.substr(12);
  WriteLine(f.screen, tr("Change Timestump ----"));
  if (!Ask(f.screens(), f.state(), tr(" DATE : "), date)) return;
  if (!Ask(f.screens(), f.state(), tr(" TIME : "), time)) return;
  // Empty fields read the clock here, once, so the marked entries share one moment.
  std::optional<std::uint32_t> d = PackedDate(f.machine.dos, date), t = PackedTime(f.machine.dos, time);
  // A value DOS cannot hold changes nothing: every entry says so.
  ApplyToEntries(f.windowLoad(), [&](const std::string& path) {
    // The tests of d and t come first because both are dereferenced after them. The date goes in
    // the upper 16 bits, the time in the lower.
    return d && t && SetTime(f.machine.dos, path, (*d << 16) | *t);
  });
}

}  // namespace kd
