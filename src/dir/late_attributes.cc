/*
 * Fills in stored attributes that a window load left pending in the Dos object. StoredBitsOfLoad
 * decides whether a load may postpone them, SettleShownAttributes settles a chosen part for one
 * window, and SettleLateAttributes settles the rest. Results find their entries by search string,
 * path plus mask, and name, so two windows on the same search are both updated.
 */
#include "dir/late_attributes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/window_display.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

// An order such as "Hf" depends on the stored bits and forces reading at once; "VDf" does not.
bool SortUsesStoredBits(const Settings& settings) {
  return settings.on(sw::SortDirectory) &&
         settings.option(opt::SortOrder).view().find_first_of("yYhH") != std::string_view::npos;
}

std::string SearchOf(const WindowLoad& v, Window w) {
  const WindowState& ws = v.state.win(w);
  return ws.path.str() + ws.mask.str();
}

// Each entry with that name of the windows that show the search's
// directory, as window and number.
template <class Each>
void EachEntryNamed(const WindowLoad& v, std::string_view search, std::string_view name, Each each) {
  for (Window w : {kWindow1, kWindow2}) {
    if (SearchOf(v, w) != search) continue;
    const WindowListing& l = v.listings().of(w);
    for (int k = 1; k <= l.count; ++k)
      if (Entry(v.listings(), w, k).name.view() == name) each(w, k);
  }
}

bool Shown(const WindowLoad& v, Window w, int k) {
  const WindowListing& l = v.listings().of(w);
  return k > l.top && k <= l.top + std::max(1, ListRows(v.screen().state, w));
}

}  // namespace

Dos::StoredBits StoredBitsOfLoad(const WindowLoad& v) {
  return v.startup.storedBitsLater && !SortUsesStoredBits(v.settings()) ? Dos::StoredBits::Later
                                                                        : Dos::StoredBits::Read;
}

void SettleShownAttributes(const WindowLoad& v, Window w) {
  Dos& dos = v.dos();
  if (!dos.storedBitsPending()) return;
  v.listings().map();
  std::vector<std::string> shown;
  for (int k = 1; k <= v.listings().of(w).count; ++k)
    if (Shown(v, w, k)) shown.push_back(Entry(v.listings(), w, k).name.str());
  // The selection callback below uses binary_search, which needs sorted names.
  std::sort(shown.begin(), shown.end());
  std::string search = SearchOf(v, w);
  // The first callback stores a result; the second selects what is read now, leaving other
  // searches pending.
  dos.settleStoredBits(
      [&](std::string_view from, std::string_view name, std::uint8_t attrs) {
        EachEntryNamed(v, from, name, [&](Window at, int k) { Entry(v.listings(), at, k).attr = attrs; });
      },
      [&](std::string_view from, std::string_view name) {
        return from == search && std::binary_search(shown.begin(), shown.end(), name);
      });
}

void SettleLateAttributes(const WindowLoad& v) {
  Dos& dos = v.dos();
  if (!dos.storedBitsPending()) return;
  v.listings().map();
  // Windows are only flagged during the reading, so each is redrawn at most once, with its final
  // attributes.
  bool redraw[2] = {false, false};
  dos.settleStoredBits([&](std::string_view search, std::string_view name, std::uint8_t attrs) {
    EachEntryNamed(v, search, name, [&](Window w, int k) {
      Entry(v.listings(), w, k).attr = attrs;
      if (Shown(v, w, k)) redraw[w.index()] = true;
    });
  });
  for (Window w : {kWindow1, kWindow2})
    if (redraw[w.index()]) DrawWindow(v.display, w);
  UnmapPages(v.listings().storage, v.listings().ems);
}

}  // namespace kd
