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

int EntryNamed(const Listings& l, Window w, std::string_view name) {
  l.map();
  for (int k = 1; k <= l.of(w).count; ++k)
    if (Entry(l, w, k).name == name) return k;
  return 0;
}

// Host names hold blanks, so the whole line is tried first; the first
// word is what a DOS program's listing would give.
void MarkNamedBy(const Marking& m, const StateBlock& s, std::string_view line) {
  while (!line.empty() && IsGap(line.front())) line.remove_prefix(1);
  if (line.empty()) return;
  Window w = CurrentWindow(s);
  std::string dir = CurrentPath(s).str();
  std::size_t gap = 0;
  while (gap < line.size() && !IsGap(line[gap])) ++gap;
  for (std::string_view word : {line, line.substr(0, gap)}) {
    int k = EntryNamed(m.listings, w, m.dos.listedName(dir, word));
    if (k == 0) continue;
    m.listings.map();
    if (!Entry(m.listings, w, k).mark) MarkEntry(m, w, k);
    return;
  }
}

}  // namespace

std::string WorkFilePath(const StartupState& startup) { return startup.tmp.str() + "!zorva!.$$$"; }

// A work file that is not the user's own (another user put it in a shared
// TMP) or is a link is not taken, nor removed.
void ReadWorkFile(const WindowDisplay& v, MarkList& marks, const StartupState& startup) {
  std::string path = WorkFilePath(startup);
  std::string text;
  if (!ok(v.dos.readOwnFile(path, text, kWorkFileLimit))) return;
  const Marking m{marks, v.listings, v.dos};
  for (std::string_view line : Lines(text)) MarkNamedBy(m, v.state, line);
  v.dos.removeOwnFile(path);
  DrawList(v, CurrentWindow(v.state));
}

}  // namespace kd
