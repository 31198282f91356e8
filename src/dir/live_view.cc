#include "dir/live_view.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/double_byte.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "model/listing_storage.h"
#include "model/mark_list.h"

namespace kd {

namespace {

constexpr int kLookMilliseconds = 250;    // a change shows within half a second
constexpr int kRereadMilliseconds = 500;  // a directory never at rest: twice a second at most

std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What a re-read keeps of a window.
struct Kept {
  std::vector<std::pair<Window, PStr<12>>> marks;  // both windows', in marking order
  // Where the cursor goes: its entry, else the first still there of those
  // after it, else of those before it, nearest first.
  std::vector<PStr<12>> candidates;
  int top = 0, row = 1;
  std::string path;
};

Kept Keep(const WindowLoad& v, Window w) {
  Kept kept;
  kept.marks = MarkedNames(v.marks, v.listings().memory);
  WindowListing& l = v.listings().of(w);
  kept.top = l.top;
  kept.row = v.state.win(w).cursorRow();
  kept.path = v.state.win(w).path.str();
  v.listings().map();
  int k = std::clamp(kept.top + kept.row, 1, std::max(1, int(l.count)));
  for (int i = k; i <= l.count; ++i) kept.candidates.push_back(Entry(v.listings(), w, i).name);
  for (int i = k - 1; i >= 1; --i) kept.candidates.push_back(Entry(v.listings(), w, i).name);
  return kept;
}

int IndexOf(const WindowLoad& v, Window w, std::string_view name) {
  const WindowListing& l = v.listings().of(w);
  for (int k = 1; k <= l.count; ++k)
    if (Entry(v.listings(), w, k).name.view() == name && !(Entry(v.listings(), w, k).attr & attr::Volume))
      return k;
  return 0;
}

// The marks again, in their old order: the entries of w that are still
// there, and the other window's, whose Mark bytes stayed while the list
// was emptied.
void Remark(const WindowLoad& v, Window w, const Kept& kept) {
  v.listings().map();
  for (const auto& [win, name] : kept.marks) {
    int k = IndexOf(v, win, name.view());
    if (k == 0) continue;
    if (win == w || Entry(v.listings(), win, k).mark) MarkEntry(v.marking(), win, k);
  }
}

// The cursor on the first candidate still listed, on its old screen row
// when it can be, the old top row kept when the entry is still on it.
void PlaceKept(const WindowLoad& v, Window w, const Kept& kept) {
  WindowListing& l = v.listings().of(w);
  int found = 0;
  for (const PStr<12>& name : kept.candidates)
    if ((found = IndexOf(v, w, name.view())) != 0) break;
  if (found == 0) return PlaceCursor(v.cursor(), w, "");
  int rows = std::max(1, ListRows(v.screen().state, w));
  int maxTop = std::max(0, int(l.count) - rows);
  int top = std::min(kept.top, maxTop);
  if (found - top < 1 || found - top > rows) top = std::clamp(found - kept.row, 0, maxTop);
  l.top = std::uint16_t(top);
  v.state.win(w).setCursorRow(std::uint16_t(found - top));
}

// A directory that went: the cursor on the one left, in its parent.
PStr<12> LastComponent(bool doubleByte, std::string_view path) {
  std::string_view inner = path.substr(0, path.size() - 1);
  return PStr<12>(inner.substr(AfterLastBackslash(inner, doubleByte)));
}

struct CurrentDirectory {
  explicit CurrentDirectory(Dos& d) : dos(d), drive(d.currentDrive()) { d.currentDirectory(0, dir); }
  ~CurrentDirectory() {
    dos.setDrive(drive);
    dos.changeDir(std::string(1, char('A' + drive)) + ":\\" + dir);
  }
  Dos& dos;
  std::uint8_t drive;
  DosText dir;
};

}  // namespace

int FollowIdleMilliseconds(const Settings& settings, int idle) {
  return settings.on(sw::FollowDisk) ? std::min(idle, kLookMilliseconds) : idle;
}

void RereadWindow(const WindowLoad& v, Window w) {
  CurrentDirectory keepCwd(v.dos());
  Kept kept = Keep(v, w);
  ClearMarks(v.marking(), w);
  bool read = ReadWindowListing(v, w, "");
  WindowState& ws = v.state.win(w);
  if (read && ws.path.view() != kept.path) kept.candidates = {LastComponent(v.doubleByte(), kept.path)};
  Remark(v, w, kept);
  if (!read) return;
  PlaceKept(v, w, kept);
  DrawWindow(v.display, w);
  v.listings().map();
  int k = v.listings().of(w).top + ws.cursorRow();
  ws.cursorFile =
      ws.path.str() + (k >= 1 && k <= v.listings().of(w).count ? Entry(v.listings(), w, k).name.str() : "");
  UnmapPages(v.listings().storage, v.listings().ems);
}

bool FollowTheDisk(const WindowLoad& v) {
  if (!v.settings().on(sw::FollowDisk)) return false;
  bool any = false;
  for (Window w : {kWindow1, kWindow2}) {
    WindowListing& l = v.listings().of(w);
    std::uint64_t stamp = 0;
    bool known = ok(v.dos().changeStamp(v.state.win(w).path.view(), stamp));
    if (known && l.stamped && stamp == l.diskStamp) continue;
    if (known && !l.stamped) {  // read before following began: from now on
      l.diskStamp = stamp;
      l.stamped = true;
      continue;
    }
    std::int64_t now = NowMilliseconds();
    if (now - l.rereadAt < kRereadMilliseconds) continue;
    l.rereadAt = now;
    RereadWindow(v, w);
    any = true;
  }
  return any;
}

}  // namespace kd
