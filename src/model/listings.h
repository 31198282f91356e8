// The two windows' listings as commands and drawing read them: the records
// in the listing region (reached through the machine's memory), each
// window's counters and its host names. A view of the filer's state: it
// holds references and is passed by value.
#pragma once

#include "machine/ems/ems.h"
#include "machine/memory/memory.h"
#include "model/host_names.h"
#include "model/listing_storage.h"
#include "model/window.h"
#include "model/window_model.h"

namespace kd {

struct Listings {
  Memory& memory;
  Ems& ems;
  ListingStorage& storage;
  WindowListing (&listing)[2];
  WindowHostNames (&hostNames)[2];

  WindowListing& of(Window w) const { return listing[w.index()]; }
  WindowHostNames& hostNamesOf(Window w) const { return hostNames[w.index()]; }
  // The listing region into the page frame; the records below need it.
  void map() const;
};

// Entry k (from 1 to 1024) of window w's listing. The listing must
// be mapped (Listings::map) and stay mapped while the reference is used.
FileEntry& Entry(const Listings& l, Window w, int k);
// Entry 1 of window w: the 1024 records in a row.
FileEntry* ListingEntries(const Listings& l, Window w);
// Window `to` becomes a copy of window `from`: all 1024 records (marks
// included), the WindowListing and the host names. Maps the listing itself.
void CopyListing(const Listings& l, Window from, Window to);

}  // namespace kd
