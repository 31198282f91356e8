#include "dir/late_attributes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/window_display.h"
#include "model/filer.h"
#include "model/listing_storage.h"

namespace kd {

namespace {

bool SortUsesStoredBits(const Settings& settings) {
  return settings.on(sw::SortDirectory) &&
         settings.option(opt::SortOrder).view().find_first_of("yYhH") != std::string_view::npos;
}

std::string SearchOf(Filer& f, Window w) {
  const WindowState& ws = f.state().win(w);
  return ws.path.str() + ws.mask.str();
}

// Entry k (0 when none) of the windows that show the search's directory
// with that name.
template <class Each>
void EachEntryNamed(Filer& f, std::string_view search, std::string_view name, Each each) {
  for (Window w : {kWindow1, kWindow2}) {
    if (SearchOf(f, w) != search) continue;
    WindowListing& l = f.listingOf(w);
    for (int k = 1; k <= l.count; ++k)
      if (Entry(f.listings(), w, k).name.view() == name) each(w, k);
  }
}

}  // namespace

Dos::StoredBits StoredBitsOfLoad(const Filer& f) {
  return f.startup.storedBitsLater && !SortUsesStoredBits(f.settings) ? Dos::StoredBits::Later
                                                                      : Dos::StoredBits::Read;
}

void SettleShownAttributes(Filer& f, Window w) {
  Dos& dos = f.machine.dos;
  if (!dos.storedBitsPending()) return;
  MapListing(f.storage, f.machine.ems);
  WindowListing& l = f.listingOf(w);
  int rows = std::max(1, ListRows(f.console, w));
  std::vector<std::string> shown;
  for (int k = l.top + 1; k <= std::min<int>(l.count, l.top + rows); ++k)
    shown.push_back(Entry(f.listings(), w, k).name.str());
  std::sort(shown.begin(), shown.end());
  std::string search = SearchOf(f, w);
  dos.settleStoredBits(
      [&](std::string_view from, std::string_view name, std::uint8_t attrs) {
        EachEntryNamed(f, from, name, [&](Window v, int k) { Entry(f.listings(), v, k).attr = attrs; });
      },
      [&](std::string_view from, std::string_view name) {
        return from == search && std::binary_search(shown.begin(), shown.end(), name);
      });
}

void SettleLateAttributes(Filer& f) {
  Dos& dos = f.machine.dos;
  if (!dos.storedBitsPending()) return;
  MapListing(f.storage, f.machine.ems);
  bool redraw[2] = {false, false};
  dos.settleStoredBits([&](std::string_view search, std::string_view name, std::uint8_t attrs) {
    EachEntryNamed(f, search, name, [&](Window w, int k) {
      Entry(f.listings(), w, k).attr = attrs;
      const WindowListing& l = f.listingOf(w);
      if (k > l.top && k <= l.top + ListRows(f.console, w)) redraw[w.index()] = true;
    });
  });
  for (Window w : {kWindow1, kWindow2})
    if (redraw[w.index()]) DrawWindow(f, w);
  UnmapPages(f.storage, f.machine.ems);
}

}  // namespace kd
