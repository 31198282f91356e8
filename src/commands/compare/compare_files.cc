/*
 * Marks entries of the current window by how they compare with the entry of the same name in the
 * other window. CompareFiles drops the old marks, walks the list, looks up each namesake and asks
 * SelectedByCompare, which reads only its arguments and so can be used without a Filer.
 */
#include "commands/compare/compare_files.h"

#include <optional>

#include "base/text.h"
#include "console/window_display.h"
#include "machine/types.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/mark_list.h"
#include "model/window_model.h"

namespace kd {

namespace {

// letter must be given in upper case, since only the option characters are folded.
bool Holds(std::string_view options, char letter) {
  for (char c : options)
    if (UpperByte(c) == letter) return true;
  return false;
}

// The first letter that selects the entry decides; e always selects, n o l
// s by their comparison, the others never.
bool SelectedAgainst(std::string_view options, const FileEntry& e, const FileEntry& other) {
  for (char c : options) {
    // clang-format off
    switch (UpperByte(c)) {
      case 'N': if (e.time > other.time) return true; break;
      case 'O': if (e.time < other.time) return true; break;
      case 'L': if (e.size > other.size) return true; break;
      case 'S': if (e.size < other.size) return true; break;
      case 'E': return true;
      default: break;
    }
    // clang-format on
  }
  return false;
}

bool Compared(const FileEntry& e) { return e.name.view() != ".." && !(e.attr & attr::Volume); }

// Names must agree byte for byte, case included. The entry is returned as a copy, so the caller
// does not depend on the listing staying mapped.
std::optional<FileEntry> Namesake(const Listings& l, Window w, std::string_view name) {
  l.map();
  const FileEntry* entries = ListingEntries(l, w);
  for (int k = 0; k < l.of(w).count; ++k)
    if (entries[k].name.view() == name) return entries[k];
  return std::nullopt;
}

}  // namespace

bool SelectedByCompare(std::string_view options, const FileEntry& entry, const FileEntry* namesake) {
  bool marked = Holds(options, 'A') || (!namesake && Holds(options, 'U'));
  if (namesake && SelectedAgainst(options, entry, *namesake)) marked = true;
  // F comes last because it overrides the rest: "af" marks everything offered except directories,
  // in whichever order the letters stand.
  if (Holds(options, 'F') && (entry.attr & attr::Directory)) marked = false;
  return marked;
}

void CompareFiles(Filer& f) {
  Window w = CurrentWindow(f.state());
  std::string options = f.settings.option(opt::CompareOptions).str();
  ClearMarks(f.marking(), w);
  // Entry and MarkEntry are given positions counted from 1, unlike the array index in Namesake.
  for (int k = 1; k <= f.listingOf(w).count; ++k) {
    MapListing(f.storage, f.machine.ems);
    FileEntry e = Entry(f.listings(), w, k);
    // The parent entry and a volume label stay unmarked even under A.
    if (!Compared(e)) continue;
    std::optional<FileEntry> other = Namesake(f.listings(), w.other(), e.name.view());
    if (SelectedByCompare(options, e, other ? &*other : nullptr)) MarkEntry(f.marking(), w, k);
  }
  // One redraw after the loop shows all the new marks, and also those cleared when nothing was
  // selected.
  DrawList(f.display(), w);
}

}  // namespace kd
