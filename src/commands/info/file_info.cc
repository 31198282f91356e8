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

struct TreeSize {
  bool walk;  // the directories' trees are measured, not only counted
  std::uint64_t bytes = 0, files = 0, directories = 0;
};

std::uint64_t Rounded(Filer& f, std::int64_t size) {
  return std::uint64_t(ClusterRounded(size, f.listingOf(CurrentWindow(f.state())).clusterBytes));
}

// A directory and, for a command, everything below it; links count alone.
void AddDirectory(Filer& f, const std::string& dir, TreeSize& t) {
  ++t.directories;
  if (!t.walk || CtrlAltHeld(f.screen)) return;
  std::int64_t entries = 0;
  FindState search;
  FindRecord r;
  std::string at = DeepForm(dir + "\\");  // below the DOS limit, its deep form
  // The count and the sizes need no stored attribute of any entry.
  for (DosError e = f.machine.dos.findFirst(at + "*.*", attr::AnyEntry, search, r, Dos::StoredBits::Unread);
       ok(e); e = f.machine.dos.findNext(search, r)) {
    ++entries;
    if (r.name == "." || r.name == "..") continue;
    if ((r.attr & attr::Directory) && !r.link) {
      AddDirectory(f, at + r.name.str(), t);
    } else {
      ++t.files;
      t.bytes += Rounded(f, r.link ? 0 : r.size);
    }
  }
  t.bytes += Rounded(f, entries * kEntryBytes);
}

bool IsDirectory(const EntrySnapshot& e) {
  return e.name == "*.*" || ((e.attr & attr::Directory) && !e.link);
}

std::string DirectoryOf(Filer& f, const EntrySnapshot& e) {
  std::string here = CurrentPath(f.state()).str();
  return e.name == "*.*" ? WithoutBackslash(f.doubleByte(), here) : here + e.name;
}

std::string SummaryLine(std::uint64_t size, std::uint64_t used) {
  return Msg("FileAttribute :  **** / ****-**-**  **:**:**  / Size") + Grouped(size) +
         PercentPart(size, used);
}

void ShowMarked(Filer& f, const std::vector<EntrySnapshot>& list, std::uint64_t used, bool walk) {
  TreeSize t{walk};
  std::uint64_t marked = 0;
  for (const EntrySnapshot& e : list) {
    if (!e.marked || NeverHandled(e)) continue;
    ++marked;
    if (IsDirectory(e)) {
      AddDirectory(f, DirectoryOf(f, e), t);
    } else {
      ++t.files;
      t.bytes += Rounded(f, e.size);
    }
  }
  WriteLine(f.screen, Msg("Marked Entrys") + Padded(marked, 8) + Msg(" / Total files") + Padded(t.files, 10) +
                          Msg(" / Directorys") + Padded(t.directories, 7));
  WriteText(f.screen, SummaryLine(t.bytes, used));
}

void ShowCursorEntry(Filer& f, const EntrySnapshot& e, std::uint64_t used, bool walk) {
  std::uint64_t size = std::uint64_t(e.size);
  if (IsDirectory(e)) {
    TreeSize t{walk};
    AddDirectory(f, DirectoryOf(f, e), t);
    size = t.bytes;
  }
  // On 80 columns: 71 cells, else the first two, "~" and the last 69.
  Dos::Readable path = CursorPathText(f, f.console.window.width() - 7);
  WriteText(f.screen, Msg("Path:"));
  WriteReadable(f.screen, path.text, path.host);
  WriteLine(f.screen);
  WriteText(f.screen, Msg("FileAttribute :  ") + AttributeText(e.attr) + " / " + DateTimeText(e.time) +
                          "  / Size" + Grouped(size) + PercentPart(size, used));
}

}  // namespace

// The full host path of the cursor entry as the user reads it: in the
// code page where it holds every name on the path, else the host's own
// text, which the screen draws with its control codes and bytes that are
// no UTF-8 as visible escapes, so no name can move the message area's
// cursor.
Dos::Readable CursorPathText(Filer& f, int room) {
  Dos::Readable path{CurrentFile(f.state()).str(), false};
  if (f.startup.longNames) f.machine.dos.readablePath(path.text, path);
  bool slashes = f.settings.on(sw::SlashSeparators);
  room = std::max(room, 10);
  std::string& text = path.text;
  if (path.host) {
    if (slashes) std::replace(text.begin(), text.end(), '\\', '/');
    if (hostTextCells(text) > room)
      text = text.substr(0, 2) + "~" + text.substr(hostTextTail(text, room - 2));
    return path;
  }
  // Host names as they are: the lower-case switch is for 8.3 names.
  text = f.startup.longNames ? DisplayForm(text, slashes, false, f.doubleByte()) : DisplayForm(f, text);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  // Cut between two characters as the window's path line is.
  return {ShortenedPath(text, room + 4, f.doubleByte()), false};
}

void ShowFileInfo(Filer& f, bool measureTrees) {
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
  const WindowListing& l = f.listingOf(CurrentWindow(f.state()));
  std::uint64_t total = std::uint64_t(l.diskTotal), free = std::uint64_t(l.diskFree);
  std::uint64_t used = total > free ? total - free : 0;
  WriteLine(f.screen, DiskLine(total, free, used, l.clusterBytes, std::size_t(f.console.window.width() - 1)));
  // The display after each key copies only the cursor entry; the whole
  // listing only when marks are summed.
  Window w = CurrentWindow(f.state());
  int k = CurrentEntryIndex(f);
  if (k < 1 || k > l.count) {
    WriteLine(f.screen, tr("Path:    No files ..."));
    WriteText(f.screen, SummaryLine(0, used));
  } else if (AnyMarked(f, w)) {
    ShowMarked(f, SnapshotEntries(f, w), used, measureTrees);
  } else {
    MapListing(f.storage, f.machine.ems);
    ShowCursorEntry(f, SnapshotOf(Entry(f.listings(), w, k)), used, measureTrees);
  }
  f.infoAreaFree = !f.settings.on(sw::AutoFileInfo);
}

void FileInfo(Filer& f) { ShowFileInfo(f, true); }

}  // namespace kd
