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
void SwapListings(const Listings& l) {
  l.map();
  FileEntry* one = ListingEntries(l, kWindow1);
  FileEntry* two = ListingEntries(l, kWindow2);
  std::swap_ranges(one, one + kMaxEntries, two);
  std::swap(l.listing[0], l.listing[1]);
}

void SwapWindowStates(StateBlock& s) {
  WindowState a, b;
  std::memcpy(&a, &s.win(kWindow1), sizeof a);
  std::memcpy(&b, &s.win(kWindow2), sizeof b);
  std::memcpy(&s.win(kWindow1), &b, sizeof b);
  std::memcpy(&s.win(kWindow2), &a, sizeof a);
}

}  // namespace

// The MarkList keeps the window numbers its nodes had: marks follow their
// entries' Mark bytes, not the list.
void ExchangeWindow(Filer& f) {
  SwapListings(f.listings());
  SwapWindowStates(f.state());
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
