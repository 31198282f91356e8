#include "commands/window_exchange.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "console/window_display.h"
#include "dir/load_window.h"
#include "model/accessors.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

// The two listings trade places record by record; swapping in place needs
// no spare block of memory, so the exchange cannot run out of it.
void SwapListings(Filer& f) {
  MapListing(f.storage, f.machine.ems);
  FileEntry* one = ListingEntries(f.listings(), kWindow1);
  FileEntry* two = ListingEntries(f.listings(), kWindow2);
  std::swap_ranges(one, one + kMaxEntries, two);
  std::swap(f.listing[0], f.listing[1]);
}

void SwapWindowStates(Filer& f) {
  WindowState a, b;
  std::memcpy(&a, &f.state().win(kWindow1), sizeof a);
  std::memcpy(&b, &f.state().win(kWindow2), sizeof b);
  std::memcpy(&f.state().win(kWindow1), &b, sizeof b);
  std::memcpy(&f.state().win(kWindow2), &a, sizeof a);
}

}  // namespace

// The MarkList keeps the window numbers its nodes had: marks follow their
// entries' Mark bytes, not the list.
void ExchangeWindow(Filer& f) {
  SwapListings(f);
  SwapWindowStates(f);
  DrawWindow(f.display(), kWindow1);
  DrawWindow(f.display(), kWindow2);
}

void CopyWindow(Filer& f) {
  Window w = CurrentWindow(f.state());
  std::string ownEntry = ExpandPath(f.machine.dos, CurrentPath(f.state()).str() + ".", f.doubleByte());
  f.state().win(w).path = OtherPath(f.state()).view();
  LoadWindow(f.windowLoad(), w, ownEntry);
}

}  // namespace kd
