#include "dir/live_view.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/double_byte.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "model/filer.h"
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

Kept Keep(Filer& f, Window w) {
  Kept kept;
  kept.marks = MarkedNames(f.marks, f.machine.memory);
  WindowListing& l = f.listingOf(w);
  kept.top = l.top;
  kept.row = f.state().win(w).cursorRow();
  kept.path = f.state().win(w).path.str();
  MapListing(f.storage, f.machine.ems);
  int k = std::clamp(kept.top + kept.row, 1, std::max(1, int(l.count)));
  for (int i = k; i <= l.count; ++i) kept.candidates.push_back(Entry(f.listings(), w, i).name);
  for (int i = k - 1; i >= 1; --i) kept.candidates.push_back(Entry(f.listings(), w, i).name);
  return kept;
}

int IndexOf(Filer& f, Window w, std::string_view name) {
  const WindowListing& l = f.listingOf(w);
  for (int k = 1; k <= l.count; ++k)
    if (Entry(f.listings(), w, k).name.view() == name && !(Entry(f.listings(), w, k).attr & attr::Volume))
      return k;
  return 0;
}

// The marks again, in their old order: the entries of w that are still
// there, and the other window's, whose Mark bytes stayed while the list
// was emptied.
void Remark(Filer& f, Window w, const Kept& kept) {
  MapListing(f.storage, f.machine.ems);
  for (const auto& [win, name] : kept.marks) {
    int k = IndexOf(f, win, name.view());
    if (k == 0) continue;
    if (win == w || Entry(f.listings(), win, k).mark) MarkEntry(f.marking(), win, k);
  }
}

// The cursor on the first candidate still listed, on its old screen row
// when it can be, the old top row kept when the entry is still on it.
void PlaceKept(Filer& f, Window w, const Kept& kept) {
  WindowListing& l = f.listingOf(w);
  int found = 0;
  for (const PStr<12>& name : kept.candidates)
    if ((found = IndexOf(f, w, name.view())) != 0) break;
  if (found == 0) return PlaceCursor(f, w, "");
  int rows = std::max(1, ListRows(f.console, w));
  int maxTop = std::max(0, int(l.count) - rows);
  int top = std::min(kept.top, maxTop);
  if (found - top < 1 || found - top > rows) top = std::clamp(found - kept.row, 0, maxTop);
  l.top = std::uint16_t(top);
  f.state().win(w).setCursorRow(std::uint16_t(found - top));
}

// A directory that went: the cursor on the one left, in its parent.
PStr<12> LastComponent(const Filer& f, std::string_view path) {
  std::string_view inner = path.substr(0, path.size() - 1);
  return PStr<12>(inner.substr(AfterLastBackslash(inner, f.doubleByte())));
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

void RereadWindow(Filer& f, Window w) {
  CurrentDirectory keepCwd(f.machine.dos);
  Kept kept = Keep(f, w);
  ClearMarks(f.marking(), w);
  bool read = ReadWindowListing(f, w, "");
  WindowState& ws = f.state().win(w);
  if (read && ws.path.view() != kept.path) kept.candidates = {LastComponent(f, kept.path)};
  Remark(f, w, kept);
  if (!read) return;
  PlaceKept(f, w, kept);
  DrawWindow(f.display(), w);
  MapListing(f.storage, f.machine.ems);
  int k = f.listingOf(w).top + ws.cursorRow();
  ws.cursorFile =
      ws.path.str() + (k >= 1 && k <= f.listingOf(w).count ? Entry(f.listings(), w, k).name.str() : "");
  UnmapPages(f.storage, f.machine.ems);
}

bool FollowTheDisk(Filer& f) {
  if (!f.settings.on(sw::FollowDisk)) return false;
  bool any = false;
  for (Window w : {kWindow1, kWindow2}) {
    WindowListing& l = f.listingOf(w);
    std::uint64_t stamp = 0;
    bool known = ok(f.machine.dos.changeStamp(f.state().win(w).path.view(), stamp));
    if (known && l.stamped && stamp == l.diskStamp) continue;
    if (known && !l.stamped) {  // read before following began: from now on
      l.diskStamp = stamp;
      l.stamped = true;
      continue;
    }
    std::int64_t now = NowMilliseconds();
    if (now - l.rereadAt < kRereadMilliseconds) continue;
    l.rereadAt = now;
    RereadWindow(f, w);
    any = true;
  }
  return any;
}

}  // namespace kd
