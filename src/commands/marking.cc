/*
 * Sets and clears marks for one entry or a whole window, and can cut a listing down to its marked
 * entries. The mark in the listing entry decides what happens, while changes go through MarkEntry
 * and UnmarkEntry together with the Marking they are given. Listings are mapped before an entry is
 * read, and entry numbers count from 1.
 */
#include "commands/marking.h"

#include <string>

#include "commands/cursor.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

void Toggle(const Marking& m, Window w, int k) {
  m.listings.map();
  if (Entry(m.listings, w, k).mark) {
    UnmarkEntry(m, w, k);
  } else {
    MarkEntry(m, w, k);
  }
}

// The cursor steps below are the arrow keys' own moves, without the
// dispatch: no second click and the message area left as it is.
void ToggleAndStep(const CursorView& v, const Marking& m, bool backward) {
  v.screen().state.infoAreaFree = true;
  // Backward moves before toggling and forward moves after it, so k has to be read between the two
  // moves.
  if (backward) MoveOneLine(v, true);
  int k = CurrentEntryIndex(v.state, v.listings());
  // Row 2 of a one-entry listing lies past its end: nothing to toggle.
  if (k >= 1 && k <= Count(v.state, v.listings())) Toggle(m, CurrentWindow(v.state), k);
  if (!backward) MoveOneLine(v, false);
}

enum class Bulk { Reverse, All };

void BulkMark(const CursorView& v, const Marking& m, Bulk mode) {
  Window w = CurrentWindow(v.state);
  // Read once before the loop: asked again later, the first mark set by All would turn the rest of
  // the run into clearing.
  bool anyMarked = AnyMarked(v.listings(), w);
  for (int k = 1; k <= v.listings().of(w).count; ++k) {
    v.listings().map();
    const FileEntry& e = Entry(v.listings(), w, k);
    bool marked = e.mark != 0;
    bool markable = MarkableByBulk(v.settings(), e);
    // With a mark present, All wants none, so marks on entries it could not set itself go too.
    // Reverse leaves such entries as they are.
    bool wanted = mode == Bulk::All ? markable && !anyMarked : (markable ? !marked : marked);
    if (wanted && !marked) MarkEntry(m, w, k);
    if (!wanted && marked) UnmarkEntry(m, w, k);
  }
  DrawList(v.display, w);
  v.screen().state.infoAreaFree = true;
}

}  // namespace

bool MarkableByBulk(const Settings& settings, const FileEntry& e) {
  if (e.name.view() == ".." || e.name.view() == "*.*") return false;
  if (e.attr & attr::Volume) return false;
  return !(e.attr & attr::Directory) || settings.on(sw::MarkDirectories);
}

bool AnyMarked(const Listings& l, Window w) {
  l.map();
  for (int k = 1; k <= l.of(w).count; ++k)
    if (Entry(l, w, k).mark) return true;
  return false;
}

void MarkFiles(Filer& f) { ToggleAndStep(f.cursorView(), f.marking(), false); }
void MarkBackward(Filer& f) { ToggleAndStep(f.cursorView(), f.marking(), true); }
void ReverseMarks(Filer& f) { BulkMark(f.cursorView(), f.marking(), Bulk::Reverse); }
void MarkAllFiles(Filer& f) { BulkMark(f.cursorView(), f.marking(), Bulk::All); }

void KeepMarkedOnly(const CursorView& v, const MarkList& marks, Window w) {
  if (MarkListEmpty(marks)) return;
  // The name is saved first, since entries change their numbers below and the cursor must be found
  // again by name.
  PathParts cursor = SplitPath(v.state.win(w).cursorFile.view(), v.screen().doubleByte);
  v.listings().map();
  FileEntry* entries = ListingEntries(v.listings(), w);
  WindowListing& listing = v.listings().of(w);
  // Packs in place and in order: kept never passes k, so no unread entry is overwritten. Marks on
  // entries 2 and 5 move them to the first two places.
  int kept = 0;
  for (int k = 0; k < listing.count; ++k)
    if (entries[k].mark) entries[kept++] = entries[k];
  listing.count = std::uint16_t(kept);
  PlaceCursor(v, w, cursor.name.str() + cursor.extension.str());
  DrawWindow(v.display, w);
}

}  // namespace kd
