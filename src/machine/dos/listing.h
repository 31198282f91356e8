// The names of one host directory with their DOS names, read once and kept
// while the directory is unchanged (same device, inode, mtime and ctime).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <time.h>
#include <unordered_map>
#include <vector>

#include "machine/dos/code_page.h"
#include "machine/dos/dir_watch.h"
#include "machine/dos/short_names.h"

namespace kd::dos_detail {

struct DirStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  std::int64_t mtime = 0, ctime = 0;  // nanoseconds
  friend bool operator==(const DirStamp&, const DirStamp&) = default;
};

struct Listing {
  DirStamp stamp;
  bool racy = false;            // changed too recently to trust the stamp
  std::vector<NameSlot> names;  // host directory order
  NameBytes nameBytes;          // the bytes of the slots' names, shared by copies
  std::string_view host(std::size_t i) const { return names[i].host(nameBytes); }
  std::string_view text(std::size_t i) const { return names[i].text(nameBytes); }
  std::string longName(std::size_t i, const CodePage& cp) const {
    return longNameOf(names[i], nameBytes, cp);
  }
  ShortTable byShort;
  // The stored attribute bits last read for each name, trusted while the
  // inode's ctime (which every change of an extended attribute moves)
  // stays what it was: a repeated listing then needs only the stat.
  // One word, so that threads reading ahead never see half of one: the
  // bits in the low byte of the ctime. Only a settled ctime is kept, and
  // any later change moves it by far more than the bits given up.
  class StoredAttr {
   public:
    bool get(std::int64_t ctime, std::uint8_t& attrs) const {
      std::int64_t w = word_.load(std::memory_order_relaxed);
      if (w == kNone || (w & ~std::int64_t(0xFF)) != (ctime & ~std::int64_t(0xFF))) return false;
      attrs = std::uint8_t(w & 0xFF);
      return true;
    }
    void set(std::int64_t ctime, std::uint8_t attrs) {  // ctime -1: keep nothing
      word_.store(ctime < 0 ? kNone : (ctime & ~std::int64_t(0xFF)) | attrs, std::memory_order_relaxed);
    }

   private:
    static constexpr std::int64_t kNone = -1;
    std::atomic<std::int64_t> word_{kNone};
  };
  // The cache of name i. Made a page of names at a time as searches come to
  // them (the filer takes the first 1,024 of a large directory); a search
  // makes those of its read-ahead span before its threads start.
  StoredAttr* storedAttr(std::size_t i) const;
  void makeStoredAttrs(std::size_t count) const;
  // A listing that follows the machine's own changes is trusted until
  // then, though its directory changed only just now (nanoseconds).
  std::int64_t ownUntil = 0;
  // The kernel's watch of the directory, when it has one, and the count of
  // its name changes the names here stand for: while both hold, the
  // listing is current with no stat.
  std::shared_ptr<const DirWatch::Path> watched;
  std::uint64_t watchMark = 0;
  bool currentByWatch() const { return watched && watched->holds() && watched->names() == watchMark; }
  // The directory, open, when the watch holds it (else -1): a name opened
  // in it is the name at the host path while the listing is current.
  int dirFd() const { return watched ? watched->dirFd() : -1; }
  // Current as of now, by this watch (null: by the stamp alone).
  void watchFrom(std::shared_ptr<const DirWatch::Path> path) {
    watched = std::move(path);
    watchMark = watched ? watched->names() : 0;
  }
  // Long names upper-cased -> indices; built on the first long lookup.
  mutable std::unordered_map<std::string, std::vector<std::uint32_t>> byLong;
  mutable bool longIndexBuilt = false;
  void buildLongIndex(const CodePage& cp) const;
  long findFormerAlias(std::string_view key, const CodePage& cp) const;
  static constexpr std::size_t kAttrPage = 256;
  mutable std::vector<std::unique_ptr<StoredAttr[]>> storedAttrPages;
  // Slots of names the machine removed since the directory was read,
  // kept in place (gone) so that no other slot moves.
  std::size_t goneCount = 0;
  // Takes the name of slot i away in place; false when its short name
  // does not lead to it.
  bool dropSlot(std::size_t i, const CodePage& cp);
  // The entry whose host name is exactly this; -1 when none.
  long findHost(std::string_view host) const;
  // Host names -> index + 1 (0: free), hashed; built once one listing is
  // asked for host names again and again (a directory a copy fills); a
  // walk through a path asks each listing once and scans. Empty: none.
  mutable std::vector<std::uint32_t> byHost;
  mutable std::uint8_t hostLookups = 0;
  void indexHosts() const;
  void indexHost(std::uint32_t i) const;    // name i, added last
  void unindexHost(std::uint32_t i) const;  // name i, removed
  static constexpr std::uint32_t kHostGone = 0xFFFFFFFF;
  // Lets go of the slots of removed names; false when the short-name
  // table cannot be made again in place (the listing is then to be read).
  bool compact();

  // The entry a DOS component names: its 8.3 name or alias first, then its
  // long name (exact spelling preferred). -1 when none.
  long find(std::string_view component, const CodePage& cp) const;
  // Whether another entry has the same name as entry i but for case.
  bool hasCaseTwin(std::size_t i, const CodePage& cp) const;
};

class ListingCache {
 public:
  ListingCache(const CodePage& cp, DirWatch& watch);
  // Called when a directory read afresh has its names and not yet their
  // short names, which take a while in a large one.
  using NamesRead = std::function<void(const std::shared_ptr<const Listing>&)>;
  // The listing of a host directory, null when it cannot be read (errno set).
  // known: the directory's stamp, taken by the caller just now.
  std::shared_ptr<const Listing> get(const std::string& hostDir, const DirStamp* known = nullptr,
                                     const NamesRead& namesRead = {});
  // The cached listing, when the kernel's watch shows it current; null otherwise.
  std::shared_ptr<const Listing> current(const std::string& hostDir);
  // The listing kept for a host directory, whatever the watch says; null when none.
  const Listing* kept(const std::string& hostDir) const {
    auto it = map_.find(hostDir);
    return it == map_.end() ? nullptr : it->second.listing.get();
  }
  void forget(const std::string& hostDir);
  // After a change the machine made itself: the cached listing takes it in
  // without reading the directory again when no other name's alias can
  // move by it; otherwise it is forgotten. Returns the listing kept, if any.
  std::shared_ptr<const Listing> added(const std::string& hostDir, std::string_view host, unsigned char type);
  void removed(const std::string& hostDir, std::string_view host);
  // Another entry was renamed onto the entry host, which keeps its name.
  void replaced(const std::string& hostDir, std::string_view host);
  std::size_t reads() const { return reads_; }

 private:
  // Each listing with its place in the order of use, so that a look-up
  // moves it first without searching the order (a walk a hundred levels
  // deep asks for a hundred listings at every call).
  // Beyond the listings that may hold their directories open (by their
  // watches), more are kept without: checked by the directory's stamp, as
  // one on a file system without watches, they spare the read of a tree
  // walked again (a copy after its count) that does not fit the first.
  struct Kept {
    std::shared_ptr<Listing> listing;
    std::list<std::string>::iterator used;  // in order_, or in unwatched_
    std::size_t names = 0;                  // the listing's count of names when it was kept
    bool unwatched = false;                 // in unwatched_: its watch given up
  };
  void hold(Kept& kept, std::shared_ptr<Listing> listing);  // kept.listing = listing
  void usedNow(Kept& kept);                                 // first in the order of use
  std::list<std::string>& orderOf(const Kept& kept) { return kept.unwatched ? unwatched_ : order_; }
  // Keeps to the bounds: the oldest listings give up their watches, or go.
  void trim();
  // watched: the directory's watch, which holds it open (null: none).
  std::shared_ptr<Listing> read(const std::string& hostDir, const DirWatch::Path* watched,
                                const DirStamp& stamp, const NamesRead& namesRead);
  // A copy of a cached listing to change.
  std::shared_ptr<Listing> copyOf(const Listing& l);
  std::shared_ptr<const Listing> keep(const std::string& hostDir, std::shared_ptr<Listing> changed);
  // A listing read or made afresh, kept first in the order of use.
  std::shared_ptr<const Listing> keepNew(const std::string& hostDir, std::shared_ptr<Listing> fresh);
  std::shared_ptr<const Listing> dropped(const std::string& hostDir);  // forgets it: no listing
  const CodePage& cp_;
  DirWatch& watch_;
  std::unordered_map<std::string, Kept> map_;
  std::list<std::string> order_;      // most recently used first
  std::list<std::string> unwatched_;  // the same, of those kept without their watches
  static constexpr std::size_t kMostUnwatched = 1 << 16;
  std::size_t reads_ = 0;
  std::size_t most_;                                      // listings kept at most
  std::size_t namesKept_ = 0;                             // their names, as counted when each was kept
  static constexpr std::size_t kEntryBuffer = 64 * 1024;  // of getdents64, made at the first read
  std::unique_ptr<char[]> entryBuffer_;
};

bool stampOf(const std::string& hostPath, DirStamp& out);
std::int64_t nanos(const timespec& t);
// True when a time stamp is old enough that a change after it would move it.
bool settled(std::int64_t changedNanos);

}  // namespace kd::dos_detail
