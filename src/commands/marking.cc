#include "commands/marking.h"

#include <string>

#include "commands/cursor.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "model/accessors.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

void Toggle(Filer& f, Window w, int k) {
  MapListing(f.storage, f.machine.ems);
  if (Entry(f.listings(), w, k).mark) {
    UnmarkEntry(f.marking(), w, k);
  } else {
    MarkEntry(f.marking(), w, k);
  }
}

// The cursor steps below are the arrow keys' own moves, without the
// dispatch: no second click and the message area left as it is.
void ToggleAndStep(Filer& f, bool backward) {
  f.console.infoAreaFree = true;
  if (backward) MoveOneLine(f, true);
  int k = CurrentEntryIndex(f.state(), f.listings());
  // Row 2 of a one-entry listing lies past its end: nothing to toggle.
  if (k >= 1 && k <= Count(f.state(), f.listings())) Toggle(f, CurrentWindow(f.state()), k);
  if (!backward) MoveOneLine(f, false);
}

enum class Bulk { Reverse, All };

void BulkMark(Filer& f, Bulk mode) {
  Window w = CurrentWindow(f.state());
  bool anyMarked = AnyMarked(f, w);
  for (int k = 1; k <= f.listingOf(w).count; ++k) {
    MapListing(f.storage, f.machine.ems);
    const FileEntry& e = Entry(f.listings(), w, k);
    bool marked = e.mark != 0;
    bool markable = MarkableByBulk(f.settings, e);
    bool wanted = mode == Bulk::All ? markable && !anyMarked : (markable ? !marked : marked);
    if (wanted && !marked) MarkEntry(f.marking(), w, k);
    if (!wanted && marked) UnmarkEntry(f.marking(), w, k);
  }
  DrawList(f.display(), w);
  f.console.infoAreaFree = true;
}

}  // namespace

bool MarkableByBulk(const Settings& settings, const FileEntry& e) {
  if (e.name.view() == ".." || e.name.view() == "*.*") return false;
  if (e.attr & attr::Volume) return false;
  return !(e.attr & attr::Directory) || settings.on(sw::MarkDirectories);
}

bool AnyMarked(Filer& f, Window w) {
  MapListing(f.storage, f.machine.ems);
  for (int k = 1; k <= f.listingOf(w).count; ++k)
    if (Entry(f.listings(), w, k).mark) return true;
  return false;
}

void MarkFiles(Filer& f) { ToggleAndStep(f, false); }
void MarkBackward(Filer& f) { ToggleAndStep(f, true); }
void ReverseMarks(Filer& f) { BulkMark(f, Bulk::Reverse); }
void MarkAllFiles(Filer& f) { BulkMark(f, Bulk::All); }

void KeepMarkedOnly(Filer& f, Window w) {
  if (MarkListEmpty(f.marks)) return;
  PathParts cursor = SplitPath(f.state().win(w).cursorFile.view(), f.doubleByte());
  MapListing(f.storage, f.machine.ems);
  FileEntry* entries = ListingEntries(f.listings(), w);
  WindowListing& listing = f.listingOf(w);
  int kept = 0;
  for (int k = 0; k < listing.count; ++k)
    if (entries[k].mark) entries[kept++] = entries[k];
  listing.count = std::uint16_t(kept);
  PlaceCursor(f.cursorView(), w, cursor.name.str() + cursor.extension.str());
  DrawWindow(f.display(), w);
}

}  // namespace kd
