#include "commands/exec/work_file.h"

#include <string_view>
#include <vector>

#include "console/window_display.h"
#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

constexpr std::size_t kWorkFileLimit = 1 << 20;  // more names than any window lists

// CR LF and a lone LF both end a line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

bool IsGap(char c) { return c == ' ' || c == '\b'; }

int EntryNamed(Filer& f, Window w, std::string_view name) {
  MapListing(f.storage, f.machine.ems);
  for (int k = 1; k <= f.listingOf(w).count; ++k)
    if (Entry(f.listings(), w, k).name == name) return k;
  return 0;
}

// Host names hold blanks, so the whole line is tried first; the first
// word is what a DOS program's listing would give.
void MarkNamedBy(Filer& f, std::string_view line) {
  while (!line.empty() && IsGap(line.front())) line.remove_prefix(1);
  if (line.empty()) return;
  Window w = CurrentWindow(f.state());
  std::string dir = CurrentPath(f.state()).str();
  std::size_t gap = 0;
  while (gap < line.size() && !IsGap(line[gap])) ++gap;
  for (std::string_view word : {line, line.substr(0, gap)}) {
    int k = EntryNamed(f, w, f.machine.dos.listedName(dir, word));
    if (k == 0) continue;
    MapListing(f.storage, f.machine.ems);
    if (!Entry(f.listings(), w, k).mark) MarkEntry(f.marking(), w, k);
    return;
  }
}

}  // namespace

std::string WorkFilePath(const StartupState& startup) { return startup.tmp.str() + "!zorva!.$$$"; }

// A work file that is not the user's own (another user put it in a shared
// TMP) or is a link is not taken, nor removed.
void ReadWorkFile(Filer& f) {
  std::string path = WorkFilePath(f.startup);
  std::string text;
  if (!ok(f.machine.dos.readOwnFile(path, text, kWorkFileLimit))) return;
  for (std::string_view line : Lines(text)) MarkNamedBy(f, line);
  f.machine.dos.removeOwnFile(path);
  DrawList(f.display(), CurrentWindow(f.state()));
}

}  // namespace kd
