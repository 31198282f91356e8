#include "commands/files/operation_progress.h"

#include <chrono>
#include <cstdio>

#include "base/path.h"
#include "commands/files/file_operation.h"
#include "commands/files/file_ops.h"
#include "console/console.h"
#include "console/terminal_title.h"
#include "console/window_display.h"
#include "machine/machine.h"
#include "messages/messages.h"
#include "model/console_state.h"
#include "model/settings.h"

namespace kd {

namespace {

constexpr std::uint16_t kAnyEntry = 0x37;
constexpr std::int64_t kQuietMs = 500;    // a count this short shows nothing
constexpr std::int64_t kRefreshMs = 250;  // four times a second at most
constexpr std::int64_t kRateAfterMs = 1000;
constexpr int kProgressRow = 4;  // the message area's last row

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Filled(Message text, const std::string& one, const std::string& two = {}) {
  std::string s(tr(text));
  if (std::size_t at = s.find("%1"); at != std::string::npos) s.replace(at, 2, one);
  if (std::size_t at = s.find("%2"); at != std::string::npos) s.replace(at, 2, two);
  return s;
}

std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Bytes(std::int64_t n) {
  char text[32];
  double v = double(n);
  if (n < 1024)
    std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(n));
  else if (n < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KB", v / 1024);
  else if (n < 1024LL * 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f MB", v / (1024 * 1024));
  else
    std::snprintf(text, sizeof text, "%.2f GB", v / (1024.0 * 1024 * 1024));
  return text;
}

std::string Duration(std::int64_t seconds) {
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

// The progress row, written with the lines' window and cursor kept.
void DrawRow(FileOperation& op, const std::string& text) {
  ConsoleState& c = op.screen.state;
  ScreenRect window = c.window;
  int x = c.cursorX, y = c.cursorY;
  SetWindow(op.screen, 2, kProgressRow, c.columns - 1, kProgressRow);
  ClearArea(op.screen);
  WriteText(op.screen, text.substr(0, std::size_t(std::max(0, c.columns - 3))));
  SetWindow(op.screen, window.left, window.top, window.right, window.bottom);
  MoveTo(op.screen, x, y);
}

std::string ProgressLine(const OperationProgress& p, std::int64_t now) {
  std::string line = Filled("%1 of %2 files", Grouped(p.filesDone), Grouped(p.filesTotal));
  if (!p.showsBytes) return line;
  std::int64_t done = p.bytesDone + p.fileBytes;
  line += Filled(", %1 of %2", Bytes(done), Bytes(p.bytesTotal));
  std::int64_t elapsed = now - p.startMs;
  if (elapsed < kRateAfterMs) return line;
  if (done > 0) line += Filled(", %1/s", Bytes(std::int64_t(double(done) * 1000 / double(elapsed))));
  // The part done, by bytes and by files alike: many small files cost
  // more than their bytes say.
  double byBytes = p.bytesTotal > 0 ? double(done) / double(p.bytesTotal) : -1;
  double byFiles = p.filesTotal > 0 ? double(p.filesDone) / double(p.filesTotal) : -1;
  double part = byBytes < 0 ? byFiles : byFiles < 0 ? byBytes : (byBytes + byFiles) / 2;
  if (part > 0) {
    double left = double(elapsed) / 1000 * (1 - std::min(part, 1.0)) / part;
    line += Filled(", %1 left", Duration(std::int64_t(left + 0.5)));
  }
  return line;
}

// The message area gives its last row to the line: its lines move up
// one when the cursor is on that row.
void HoldRow(FileOperation& op) {
  OperationProgress& p = op.progress;
  if (p.rowHeld) return;
  p.rowHeld = true;
  ConsoleState& c = op.screen.state;
  int x = c.cursorX, y = c.cursorY;
  OpenMessageArea(op.screen);
  if (y >= kProgressRow - 1) {
    MoveTo(op.screen, 1, 1);
    DeleteLine(op.screen);
    --y;
  }
  c.messageRowsHeld = 1;
  OpenMessageArea(op.screen);
  MoveTo(op.screen, x, y);
}

// An operation that ends within half a second shows no line; a longer one
// takes the row between two files, so no file's own percentage moves.
int Percent(const OperationProgress& p) {
  std::int64_t done = p.bytesDone + p.fileBytes;
  if (p.showsBytes && p.bytesTotal > 0) return int(std::min<std::int64_t>(100, done * 100 / p.bytesTotal));
  return p.filesTotal > 0 ? int(std::min<std::int64_t>(100, p.filesDone * 100 / p.filesTotal)) : 100;
}

void Show(FileOperation& op, bool always, bool betweenFiles = true) {
  OperationProgress& p = op.progress;
  std::int64_t now = NowMs();
  if (!p.rowHeld) {
    if (now - p.beganMs < kQuietMs || !betweenFiles) return;
    HoldRow(op);
    always = true;
  }
  if (!always && now - p.shownMs < kRefreshMs) return;
  p.shownMs = now;
  DrawRow(op, ProgressLine(p, now));
  TitleForOperation(op.machine, Percent(p));
}

// The count before the operation: the same walk as the file information's
// (every entry but volume labels, links counted alone, no link followed).
struct Counter {
  FileOperation& op;
  ProgressOf kind;
  std::int64_t files = 0, bytes = 0;
  std::int64_t start = NowMs(), shown = 0;
  bool stopped = false;

  bool takes(const FindRecord& r) const {
    return kind == ProgressOf::Removal || r.link || (r.attr & ~op.settings.number(num::CopyAttributes)) == 0;
  }
  // The keys and the clock every 64 entries: a count of a large tree
  // costs its walk and next to nothing more.
  std::uint32_t entries = 0;
  void tick() {
    if (++entries % 64 != 0) return;
    if (CtrlAltHeld(op.screen)) {
      stopped = true;
      return;
    }
    std::int64_t now = NowMs();
    if (now - start < kQuietMs || now - shown < kRefreshMs) return;
    shown = now;
    DrawRow(op, Filled("Counting: %1 files, %2", Grouped(files), Bytes(bytes)));
  }
  // A removal counts entries, not bytes: their names tell what it needs;
  // a copy needs the files' sizes, and goes into every directory.
  std::uint16_t walkAttrs() const {
    return kind == ProgressOf::Removal ? kAnyEntry | attr::NoDotEntries | attr::NamesOnly
                                       : kAnyEntry | attr::NoDotEntries | attr::DirectoriesByName;
  }
  void file(const FindRecord& r) {
    ++files;
    bytes += r.link ? 0 : r.size;
  }
  void tree(const std::string& dir) {
    Dos::OneLook look(op.machine.dos);  // the kernel's news at most every millisecond
    std::string at = DeepForm(dir + "\\");
    FindState search;
    FindRecord r;
    for (DosError e = op.machine.dos.findFirst(at + "*.*", walkAttrs(), search, r); ok(e) && !stopped;
         e = op.machine.dos.findNext(search, r)) {
      tick();
      if (r.name == "." || r.name == "..") continue;
      if ((r.attr & attr::Directory) && !r.link)
        tree(at + r.name.str());
      else if (takes(r))
        file(r);
    }
  }
  // The files of a directory's own entry: for a copy those the copy mask
  // takes, for a removal every entry with its tree, each counted apart.
  void own(const std::string& pattern) {
    std::string dir(DirectoryPart(op.doubleByte(), pattern));
    if (kind == ProgressOf::Copy) {
      FindState search;
      FindRecord r;
      for (DosError e = op.machine.dos.findFirst(pattern, op.settings.number(num::CopyAttributes), search, r);
           ok(e) && !stopped; e = op.machine.dos.findNext(search, r)) {
        tick();
        file(r);
      }
      return;
    }
    FindState search;
    FindRecord r;
    for (DosError e = op.machine.dos.findFirst(pattern, walkAttrs(), search, r); ok(e) && !stopped;
         e = op.machine.dos.findNext(search, r)) {
      if (r.name == "." || r.name == "..") continue;
      std::int64_t before = files;
      item(dir + r.name.str(), (r.attr & attr::Directory) && !r.link, r);
      op.progress.itemFiles[dir + r.name.str()] = files - before;
    }
  }
  void item(const std::string& path, bool directory, const FindRecord& r) {
    if (directory)
      tree(path);
    else
      file(r);
  }
};

}  // namespace

bool BeginProgress(FileOperation& op, const std::vector<CountedItem>& items, ProgressOf kind) {
  OperationProgress& p = op.progress;
  p = OperationProgress{};
  Counter count{op, kind};
  p.beganMs = count.start;
  for (const CountedItem& i : items) {
    if (count.stopped) break;
    std::int64_t before = count.files;
    if (FileNamePart(op.doubleByte(), i.path) == "*.*") {
      count.own(i.path);
      continue;
    }
    FindState search;
    FindRecord r;
    if (!ok(op.machine.dos.findFirst(i.path, kAnyEntry, search, r))) continue;
    count.item(i.path, (r.attr & attr::Directory) && !r.link, r);
    p.itemFiles[i.path] = count.files - before;
  }
  if (count.stopped) {
    op.aborted = true;
    DrawRow(op, "");
    return false;
  }
  p.active = true;
  p.showsBytes = kind == ProgressOf::Copy;
  p.filesTotal = count.files;
  p.bytesTotal = count.bytes;
  p.startMs = NowMs();
  if (count.shown) {
    HoldRow(op);
    Show(op, true);
  }
  return true;
}

void FileHandled(FileOperation& op, std::int64_t size) {
  OperationProgress& p = op.progress;
  if (!p.active) return;
  ++p.filesDone;
  p.bytesDone += size;
  p.fileBytes = 0;
  Show(op, false);
}

void FilesHandled(FileOperation& op, std::int64_t files) {
  OperationProgress& p = op.progress;
  if (!p.active) return;
  p.filesDone += files;
  Show(op, false);
}

void FileRemoved(FileOperation& op) {
  if (op.progress.active && !op.progress.showsBytes) FileHandled(op, 0);
}

std::vector<CountedItem> ItemsOfCommand(std::string_view here, const std::vector<EntrySnapshot>& list,
                                        int k) {
  std::vector<CountedItem> items;
  auto add = [&](const EntrySnapshot& e) {
    if (NeverHandled(e)) return;
    bool dir = e.name == "*.*" || ((e.attr & attr::Directory) && !e.link);
    items.push_back({std::string(here) + e.name, dir});
  };
  bool any = false;
  for (const EntrySnapshot& e : list)
    if (e.marked) {
      any = true;
      add(e);
    }
  if (!any && k >= 1 && k <= int(list.size())) add(list[std::size_t(k - 1)]);
  return items;
}

void FileBytesMoved(FileOperation& op, std::int64_t moved) {
  OperationProgress& p = op.progress;
  if (!p.active) return;
  p.fileBytes = moved;
  Show(op, false, false);
}

void EndProgress(FileOperation& op) {
  OperationProgress& p = op.progress;
  if (!p.active) return;
  // What was not reached (a directory that could not be made or read)
  // failed with it: a whole operation ends at its total.
  // A stop by the keys leaves its keystroke waiting (looked at only then).
  bool stopped = op.aborted || (op.machine.keyboard->keyAvailable() && CtrlAltHeld(op.screen));
  if (!stopped) {
    p.filesDone = std::max(p.filesDone, p.filesTotal);
    p.bytesDone = std::max(p.bytesDone, p.bytesTotal);
  }
  p.fileBytes = 0;
  if (p.rowHeld) Show(op, true);
  p.active = false;
  if (!p.rowHeld) return;
  p.rowHeld = false;
  op.screen.state.messageRowsHeld = 0;
  ConsoleState& c = op.screen.state;
  int x = c.cursorX, y = c.cursorY;
  OpenMessageArea(op.screen);
  MoveTo(op.screen, x, y);
}

}  // namespace kd
