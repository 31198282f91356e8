#include "commands/info/file_info.h"

#include <algorithm>

#include "base/path.h"
#include "commands/files/file_ops.h"
#include "commands/info/info_formats.h"
#include "commands/marking.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "machine/bios/host_text.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/settings.h"

namespace kd {

namespace {

constexpr std::int64_t kEntryBytes = 32;  // a directory entry's own space

// What the file information reads: the window drawn, and the sizes of the
// current window's disk.
struct TreeSize {
  const WindowDisplay& v;
  bool walk;  // the directories' trees are measured, not only counted
  std::uint64_t bytes = 0, files = 0, directories = 0;

  std::uint64_t rounded(std::int64_t size) const {
    return std::uint64_t(ClusterRounded(size, v.listings.of(CurrentWindow(v.state)).clusterBytes));
  }
};

// A directory and, for a command, everything below it; links count alone.
void AddDirectory(const std::string& dir, TreeSize& t) {
  ++t.directories;
  if (!t.walk || CtrlAltHeld(t.v.screen)) return;
  std::int64_t entries = 0;
  FindState search;
  FindRecord r;
  std::string at = DeepForm(dir + "\\");  // below the DOS limit, its deep form
  // The count and the sizes need no stored attribute of any entry.
  for (DosError e = t.v.dos.findFirst(at + "*.*", attr::AnyEntry, search, r, Dos::StoredBits::Unread); ok(e);
       e = t.v.dos.findNext(search, r)) {
    ++entries;
    if (r.name == "." || r.name == "..") continue;
    if ((r.attr & attr::Directory) && !r.link) {
      AddDirectory(at + r.name.str(), t);
    } else {
      ++t.files;
      t.bytes += t.rounded(r.link ? 0 : r.size);
    }
  }
  t.bytes += t.rounded(entries * kEntryBytes);
}

bool IsDirectory(const EntrySnapshot& e) {
  return e.name == "*.*" || ((e.attr & attr::Directory) && !e.link);
}

std::string DirectoryOf(const WindowDisplay& v, const EntrySnapshot& e) {
  std::string here = CurrentPath(v.state).str();
  return e.name == "*.*" ? WithoutBackslash(v.screen.doubleByte, here) : here + e.name;
}

// Stars fill the attribute, date and time columns, since a sum has none; the size stays in the
// same column as for a single entry.
std::string SummaryLine(std::uint64_t size, std::uint64_t used) {
  return Msg("FileAttribute :  **** / ****-**-**  **:**:**  / Size") + Grouped(size) +
         PercentPart(size, used);
}

void ShowMarked(const WindowDisplay& v, const std::vector<EntrySnapshot>& list, std::uint64_t used,
                bool walk) {
  TreeSize t{v, walk};
  std::uint64_t marked = 0;
  for (const EntrySnapshot& e : list) {
    if (!e.marked || NeverHandled(e)) continue;
    ++marked;
    if (IsDirectory(e)) {
      AddDirectory(DirectoryOf(v, e), t);
    } else {
      ++t.files;
      t.bytes += t.rounded(e.size);
    }
  }
  WriteLine(v.screen, Msg("Marked Entrys") + Padded(marked, 8) + Msg(" / Total files") + Padded(t.files, 10) +
                          Msg(" / Directorys") + Padded(t.directories, 7));
  WriteText(v.screen, SummaryLine(t.bytes, used));
}

void ShowCursorEntry(const WindowDisplay& v, const EntrySnapshot& e, std::uint64_t used, bool walk) {
  std::uint64_t size = std::uint64_t(e.size);
  if (IsDirectory(e)) {
    TreeSize t{v, walk};
    AddDirectory(DirectoryOf(v, e), t);
    size = t.bytes;
  }
  // On 80 columns: 71 cells, else the first two, "~" and the last 69.
  Dos::Readable path = CursorPathText(v.dos, v.screen, v.longNames, CurrentFile(v.state).view(),
                                      v.screen.state.window.width() - 7);
  WriteText(v.screen, Msg("Path:"));
  WriteReadable(v.screen, path.text, path.host);
  WriteLine(v.screen);
  WriteText(v.screen, Msg("FileAttribute :  ") + AttributeText(e.attr) + " / " + DateTimeText(e.time) +
                          "  / Size" + Grouped(size) + PercentPart(size, used));
}

}  // namespace

// The full host path of the cursor entry as the user reads it: in the
// code page where it holds every name on the path, else the host's own
// text, which the screen draws with its control codes and bytes that are
// no UTF-8 as visible escapes, so no name can move the message area's
// cursor.
Dos::Readable CursorPathText(Dos& dos, const Console& screen, bool longNames, std::string_view file,
                             int room) {
  Dos::Readable path{std::string(file), false};
  if (longNames) dos.readablePath(path.text, path);
  bool slashes = screen.settings.on(sw::SlashSeparators);
  room = std::max(room, 10);
  std::string& text = path.text;
  if (path.host) {
    if (slashes) std::replace(text.begin(), text.end(), '\\', '/');
    if (hostTextCells(text) > room)
      text = text.substr(0, 2) + "~" + text.substr(hostTextTail(text, room - 2));
    return path;
  }
  // Host names as they are: the lower-case switch is for 8.3 names.
  text = DisplayForm(screen, longNames, text);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // Cut between two characters as the window's path line is.
  return {ShortenedPath(text, room + 4, screen.doubleByte), false};
}

void ShowFileInfo(const WindowDisplay& v, bool measureTrees) {
  OpenMessageArea(v.screen);
  ClearMessageArea(v.screen);
  Window w = CurrentWindow(v.state);
  const WindowListing& l = v.listings.of(w);
  std::uint64_t total = std::uint64_t(l.diskTotal), free = std::uint64_t(l.diskFree);
  std::uint64_t used = total > free ? total - free : 0;
  WriteLine(v.screen,
            DiskLine(total, free, used, l.clusterBytes, std::size_t(v.screen.state.window.width() - 1)));
  // The display after each key copies only the cursor entry; the whole
  // listing only when marks are summed.
  int k = CurrentEntryIndex(v.state, v.listings);
  if (k < 1 || k > l.count) {
    WriteLine(v.screen, tr("Path:    No files ..."));
    WriteText(v.screen, SummaryLine(0, used));
  } else if (AnyMarked(v.listings, w)) {
    ShowMarked(v, SnapshotEntries(v.listings, w), used, measureTrees);
  } else {
    v.listings.map();
    ShowCursorEntry(v, SnapshotOf(Entry(v.listings, w, k)), used, measureTrees);
  }
  v.screen.state.infoAreaFree = !v.screen.settings.on(sw::AutoFileInfo);
}

void FileInfo(Filer& f) { ShowFileInfo(f.display(), true); }

}  // namespace kd
