#include "dir/load_window.h"

#include <algorithm>

#include "base/double_byte.h"
#include "base/text.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/late_attributes.h"
#include "dir/mark_file.h"
#include "dir/sort.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr std::string_view kWorkFile = "!ZORVA!.$$$";

// What the directory search of one load gave.
enum class SearchOutcome { Listed, DriveNotReady, WrongDrive, Unreadable, Climbed };

// Name and extension of a file name: what follows its last backslash
// (a second byte of a double-byte character is never taken for one).
std::string_view EntryNamePart(std::string_view fullName, bool doubleByte) {
  return fullName.substr(AfterLastBackslash(fullName, doubleByte)).substr(0, 12);
}

// A window path is a drive letter, a colon and a backslash, and ends in a
// backslash. A block left by an older or broken run may hold anything: a
// missing final backslash is put back, anything else has no drive.
bool MendPath(PStr<67>& path, bool doubleByte) {
  std::string_view p = path.view();
  char letter = char(p.empty() ? 0 : p[0] & ~0x20);
  if (p.size() < 3 || letter < 'A' || letter > 'Z' || p[1] != ':' || p[2] != '\\') return false;
  if (EndsInBackslash(p, doubleByte)) return true;
  if (p.size() == path.capacity()) return false;
  path.push_back('\\');
  return true;
}

// A report of the load stays until the next key, which clears it.
void ReportText(const WindowLoad& v, std::string_view text) {
  ClearMessageArea(v.screen());
  WriteText(v.screen(), text);
  v.screen().state.infoAreaFree = false;
}

void Report(const WindowLoad& v, Message text) { ReportText(v, tr(text)); }

// A directory of more entries than a window holds says so at every load.
void ReportUnlisted(const WindowLoad& v, int listed, int total) {
  std::string text(tr("Only %1 of %2 entries are listed: a mask narrows the window (P)."));
  text.replace(text.find("%1"), 2, std::to_string(listed));
  text.replace(text.find("%2"), 2, std::to_string(total));
  ReportText(v, text);
}

// "C:\A\B\" -> "C:\A\"; a root stays.
std::string ParentPath(std::string_view path, bool doubleByte) {
  if (path.size() <= 3) return std::string(path);
  std::string_view inner = path.substr(0, path.size() - 1);
  return std::string(inner.substr(0, AfterLastBackslash(inner, doubleByte)));
}

// The search of one load, in DOS order, straight into the listing.
struct Loader {
  Loader(const WindowLoad& view, Window window) : v(view), w(window) {}

  const WindowLoad& v;
  Window w;
  FindState search;
  FindRecord rec;
  bool have = false;
  std::string workFile;        // full name of TMP + the work file, once needed
  HostNames* names = nullptr;  // the long-name view keeps the host names
  std::string filter;          // the host pattern of an incremental search

  WindowState& ws() { return v.state.win(w); }
  WindowListing& wl() { return v.listings().of(w); }
  Dos& dos() { return v.dos(); }

  std::uint16_t attributesFor(std::string_view path) {
    std::uint16_t attrs = v.startup.searchAttrs;
    return path.size() == 3 ? attrs : std::uint16_t(attrs & ~attr::Volume);
  }

  DosError start() {
    std::string path = ws().path.str();
    DosError e =
        dos().findFirst(path + ws().mask.str(), attributesFor(path), search, rec, StoredBitsOfLoad(v));
    have = ok(e);
    return e;
  }

  void next() { have = ok(dos().findNext(search, rec)); }

  DosError changeToWindowDir() {
    std::string path = ws().path.str();
    dos().setDrive(std::uint8_t((path[0] & ~0x20) - 'A'));
    return dos().changeDir(path + ".");
  }

  // Before the search, so that no change after it goes unseen.
  void takeChangeStamp() {
    WindowListing& l = wl();
    l.stamped = v.settings().on(sw::FollowDisk) && ok(dos().changeStamp(ws().path.view(), l.diskStamp));
  }

  void takeDiskFigures() {
    WindowListing& l = wl();
    DiskFreeInfo d;
    std::uint8_t drive = std::uint8_t((ws().path[0] & ~0x20) - 'A' + 1);
    if (!ok(dos().diskFree(drive, d))) d = DiskFreeInfo{};
    l.clusterBytes = d.sectorsPerCluster * d.bytesPerSector;
    l.diskTotal = std::int64_t(d.totalClusters * l.clusterBytes);
    l.diskFree = std::int64_t(d.freeClusters * l.clusterBytes);
    l.allocatedBytes = 0;
    l.fileCount = 0;
  }

  // The search, and what its errors mean. A directory that can be listed
  // but not entered (searched) shows nothing of its entries either.
  SearchOutcome searchWindow(DosError changeError) {
    DosError e = start();
    if (e == DosError::DriveNotReady) return SearchOutcome::DriveNotReady;
    if (e == DosError::AccessDenied || changeError == DosError::AccessDenied)
      return SearchOutcome::Unreadable;
    if (e != DosError::PathNotFound && e != DosError::InvalidDrive) return SearchOutcome::Listed;
    if (!ok(changeError) && changeError != DosError::PathNotFound) return SearchOutcome::WrongDrive;
    climbToExistingParent();
    start();
    return SearchOutcome::Climbed;
  }

  // The directory is gone from a working drive: its nearest parent that
  // can still be entered instead, at worst the root.
  void climbToExistingParent() {
    std::string path = ws().path.str();
    do {
      path = ParentPath(path, v.doubleByte());
      ws().path = path;
    } while (path.size() > 3 && !ok(changeToWindowDir()));
    if (path.size() <= 3) changeToWindowDir();
  }

  bool isWorkFile() {
    if (!SameText(rec.name.view(), kWorkFile)) return false;
    if (workFile.empty())
      workFile = ExpandPath(v.dos(), v.startup.tmp.str() + std::string(kWorkFile), v.doubleByte());
    return SameText(ws().path.str() + rec.name.str(), workFile);
  }

  void ownEntry() {
    FileEntry& e = Entry(v.listings(), w, 1);
    e = FileEntry{};
    e.name = "*.*";
    e.time = have ? rec.time : 0;
    e.attr = have && rec.name == "." ? rec.attr : std::uint8_t(attr::ReadOnly | attr::Directory);
  }

  void add(int n) {
    FileEntry& e = Entry(v.listings(), w, n);
    e = FileEntry{};
    e.attr = rec.attr;
    e.time = rec.time;
    e.size = rec.size;
    e.name = rec.name;
    e.link = rec.link ? 1 : 0;
    if (names && !rec.hostName.empty()) e.hostName = names->add(rec.hostName, rec.hostNameText);
    wl().allocatedBytes += ClusterRounded(rec.size, wl().clusterBytes);
    if (!(rec.attr & (attr::Directory | attr::Volume))) ++wl().fileCount;
  }

  bool listable() {
    if (rec.name == "." || (rec.attr & 0x0F) == 0x0F || isWorkFile()) return false;
    return filter.empty() ||
           Dos::hostNameMatches(filter, rec.hostName.empty() ? rec.name.view() : rec.hostName);
  }

  // The entries in DOS order, up to the window's limit. "." never becomes
  // an entry; long-name entries neither. The count of all the entries
  // the directory has, listed or not.
  int readEntries() {
    WindowHostNames& host = v.listings().hostNamesOf(w);
    host.names.clear();
    if (v.settings().on(sw::LongNameView)) {
      names = &host.names;
      if (!host.filter.empty() && host.filterPath != ws().path.view()) host.filter.clear();
      if (!host.filter.empty()) filter = dos().hostPattern(host.filter);
    }
    v.listings().map();
    ownEntry();
    int n = v.settings().on(sw::ShowOwnEntry) ? 1 : 0;
    for (; have && n < kMaxEntries; next())
      if (listable()) add(++n);
    wl().count = std::uint16_t(n);
    if (!have || !filter.empty()) return n;
    return n + (listable() ? 1 : 0) + int(dos().countRemaining(search));
  }

  // The sort leaves the directory's own entry and ".." at the top.
  void sort() {
    if (!v.settings().on(sw::SortDirectory)) return;
    int count = wl().count, first = 1;
    if (first <= count && Entry(v.listings(), w, first).name == "*.*") ++first;
    if (first <= count && Entry(v.listings(), w, first).name == "..") ++first;
    if (count > first) SortListing(v.listings(), v.settings(), w, first, count);
  }
};

// A directory that cannot be read is not entered: the window goes back to
// where it was, the cursor on the entry it was on. A load that is itself
// the retry lists nothing, so the window still shows.
bool StayWhereItWas(const WindowLoad& v, Window w, std::string_view target) {
  StateBlock& s = v.state;
  if (target == kRetryTarget || w != CurrentWindow(v.state) ||
      SameText(s.win(w).path.view(), s.lastPath.view()))
    return false;
  std::string back(EntryNamePart(s.win(w).cursorFile.view(), v.doubleByte()));
  s.win(w).path = s.lastPath;
  LoadWindow(v, w, back.empty() ? std::string(kRetryTarget) : back);
  Report(v, "The directory cannot be read.");
  return true;
}

// After a failed search: exitPath when the failed path is on the drive of
// lastPath (lastPath would fail the same way), else lastPath; then one
// more load, unless this one already was that retry.
void FallBack(const WindowLoad& v, Window w, std::string_view target, bool towardsExitPath) {
  StateBlock& s = v.state;
  WindowState& ws = s.win(w);
  if (towardsExitPath && SameText(ws.path.view().substr(0, 1), s.lastPath.view().substr(0, 1)))
    ws.path = s.exitPath;
  else
    ws.path = s.lastPath;
  if (target != kRetryTarget) LoadWindow(v, w, kRetryTarget);
}

}  // namespace

bool ReadWindowListing(const WindowLoad& v, Window w, std::string_view target) {
  if (!MendPath(v.state.win(w).path, v.doubleByte())) {
    Report(v, "Drive name is wrong.");
    FallBack(v, w, target, false);
    return false;
  }
  Loader load(v, w);
  DosError changeError = load.changeToWindowDir();
  load.takeDiskFigures();
  load.takeChangeStamp();
  switch (load.searchWindow(changeError)) {
    case SearchOutcome::DriveNotReady:
      Report(v, "Drive is not ready.");
      FallBack(v, w, target, true);
      return false;
    case SearchOutcome::WrongDrive:
      Report(v, "Drive name is wrong.");
      FallBack(v, w, target, false);
      return false;
    case SearchOutcome::Unreadable:
      if (StayWhereItWas(v, w, target)) return false;
      Report(v, "The directory cannot be read.");
      load.have = false;
      break;
    case SearchOutcome::Climbed:
      Report(v, "The directory is gone: its nearest parent is shown.");
      load.takeChangeStamp();
      break;
    case SearchOutcome::Listed: break;
  }
  int total = load.readEntries();
  int listed = v.listings().of(w).count;
  if (total > listed) ReportUnlisted(v, listed, total);
  load.sort();
  return true;
}

void LoadWindow(const WindowLoad& v, Window w, std::string_view fullName) {
  // The last set of marks stays readable for a program started later.
  if (v.settings().on(sw::WriteMarkFile) && !MarkListEmpty(v.marks)) WriteMarkedList(v);
  ClearMarks(v.marking(), w);
  std::string target(EntryNamePart(fullName, v.doubleByte()));
  if (!ReadWindowListing(v, w, target)) return;
  PlaceCursor(v.cursor(), w, target);
  SettleShownAttributes(v, w);
  DrawWindow(v.display, w);
  UnmapPages(v.listings().storage, v.listings().ems);
}

void PlaceCursor(const CursorView& v, Window w, std::string_view name) {
  WindowListing& l = v.listings().of(w);
  WindowState& ws = v.state.win(w);
  int rows = std::max(1, ListRows(v.screen().state, w));
  l.top = 0;
  v.listings().map();
  int k = 1;
  while (k <= l.count &&
         !(Entry(v.listings(), w, k).name == name && !(Entry(v.listings(), w, k).attr & attr::Volume)))
    ++k;
  if (k > l.count) {
    ws.setCursorRow(std::uint16_t(std::min({2, rows, std::max(1, int(l.count))})));
    return;
  }
  if (k < rows) {
    ws.setCursorRow(std::uint16_t(k));
    return;
  }
  // The stored row may come from a taller screen of an earlier run.
  int row = std::clamp(int(ws.cursorRow()), 1, rows);
  int top = k - row;
  if (top != 0 && l.count - top < rows) {
    top = l.count - rows;
    row = k - top;
  }
  l.top = std::uint16_t(top);
  ws.setCursorRow(std::uint16_t(row));
}

std::uint16_t ListingSearchAttributes(const Settings& settings) {
  std::uint16_t attrs = 0x3F;
  if (settings.on(sw::HideVolumeLabels)) attrs &= ~attr::Volume;
  if (settings.on(sw::HideHiddenFiles)) attrs &= ~attr::Hidden;
  return attrs;
}

std::int64_t ClusterRounded(std::int64_t size, std::uint32_t clusterBytes) {
  if (clusterBytes == 0 || size <= 0) return size;
  return (size + clusterBytes - 1) / clusterBytes * clusterBytes;
}

}  // namespace kd
