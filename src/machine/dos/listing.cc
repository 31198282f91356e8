#include "machine/dos/listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>

#include "base/text.h"
#include "base/unique_fd.h"
#include "machine/dos/local_file_system.h"

namespace kd::dos_detail {

namespace {

// Room for the directories of a walk down a tree a hundred levels deep on
// both sides of a copy: a walk that passed them reads them again. Where
// the process may open many descriptors (each listing kept holds its
// directory open, by its watch), up to a quarter of them: the count
// before a copy or a move reads the directories of a tree of a thousand
// that the copy and the removal read again. Beyond the fewest, the
// listings kept hold at most so many names in all.
constexpr std::size_t kFewestKept = 256, kMostKept = 4096;
constexpr std::size_t kNamesKept = 1'000'000;

std::size_t listingsKept() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0) return kFewestKept;
  if (r.rlim_cur == RLIM_INFINITY) return kMostKept;
  return std::clamp<std::size_t>(std::size_t(r.rlim_cur / 4), kFewestKept, kMostKept);
}
// A directory changed within this time of being read may change again
// without its time stamp moving (coarse file system clocks): read it again.
constexpr std::int64_t kRacyNanos = 1'000'000'000;

}  // namespace

std::int64_t nanos(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t nowNanos() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanos(t);
}

bool settled(std::int64_t changed) { return nowNanos() - changed >= kRacyNanos; }

namespace {

bool stampsFromThisClock(int dirFd) {
  struct statfs fs {};
  return fstatfs(dirFd, &fs) == 0 && isLocalFileSystem(fs);
}

// Whether the coarse clock, which stamps every later change, has passed
// the stamp: a change after now then moves it. Stamps in whole
// milliseconds may come from a coarser file system clock: not trusted.
bool pastCoarseClock(std::int64_t changed) {
  timespec t{};
  clock_gettime(CLOCK_REALTIME_COARSE, &t);
  return changed % 1'000'000 != 0 && nanos(t) >= changed + 1'000'000;
}

// A directory just read can be trusted while its stamp stays the same once
// a change after the read would move the stamp: a second after its last
// change on any file system, and on a local one as soon as the kernel's
// clock has moved on (a start-up walks through /tmp many times, just after
// something made a folder there).
bool trustedAfterRead(const DirStamp& s, int dirFd) {
  if (settled(std::max(s.mtime, s.ctime))) return true;
  return pastCoarseClock(s.mtime) && pastCoarseClock(s.ctime) && stampsFromThisClock(dirFd);
}

}  // namespace

ListingCache::ListingCache(const CodePage& cp, DirWatch& watch)
    : cp_(cp), watch_(watch), most_(listingsKept()) {}

bool stampOf(const std::string& hostPath, DirStamp& out) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  out = {st.st_dev, st.st_ino, nanos(st.st_mtim), nanos(st.st_ctim)};
  return true;
}

long Listing::find(std::string_view component, const CodePage& cp) const {
  std::string up = cp.upper(component);
  // "NAME." is the name without an extension, as in DOS.
  std::string shortKey = up;
  while (shortKey.size() > 1 && shortKey.back() == '.' && shortKey != "..") shortKey.pop_back();
  if (long i = byShort.lookup(shortKey); i >= 0) return i;
  // A valid 8.3 name not found as one is no long name either, unless case
  // twins freed it or it is a device's.
  if (!byShort.hasFreedNames() && isShortName(shortKey, cp) && !isDeviceName(shortKey))
    return findFormerAlias(shortKey, cp);
  buildLongIndex(cp);
  auto it = byLong.find(up);
  if (it == byLong.end()) return findFormerAlias(shortKey, cp);
  for (std::uint32_t i : it->second)
    if (text(i) == component) return i;
  return it->second.front();
}

// A name that keeps itself now may have had an alias while a case twin
// stood beside it: a walk that read the directory then still names it by
// that alias (a move takes twins one after the other). Looked for only
// when nothing else matched, among the names that kept themselves.
long Listing::findFormerAlias(std::string_view key, const CodePage& cp) const {
  if (key.find('~') == std::string_view::npos) return -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const NameSlot& s = names[i];
    if (s.ownName && makeAlias(host(i), text(i), s.textOk(), 0, cp) == key) return long(i);
  }
  return -1;
}

void Listing::buildLongIndex(const CodePage& cp) const {
  if (longIndexBuilt) return;
  for (std::uint32_t i = 0; i < names.size(); ++i)
    if (names[i].textOk() && !names[i].gone) byLong[cp.upper(text(i))].push_back(i);
  longIndexBuilt = true;
}

bool Listing::hasCaseTwin(std::size_t i, const CodePage& cp) const {
  if (!names[i].textOk()) return false;
  buildLongIndex(cp);
  auto it = byLong.find(cp.upper(text(i)));
  return it != byLong.end() && it->second.size() > 1;
}

Listing::StoredAttr* Listing::storedAttr(std::size_t i) const {
  auto& page = storedAttrPages[i / kAttrPage];
  if (!page) page = std::make_unique<StoredAttr[]>(kAttrPage);
  return &page[i % kAttrPage];
}

void Listing::makeStoredAttrs(std::size_t count) const {
  for (std::size_t i = 0; i < count; i += kAttrPage) storedAttr(i);
}

// A plain scan costs less than building an index, unless the same
// listing is asked often.
long Listing::findHost(std::string_view host) const {
  constexpr std::size_t kScanned = 64;
  constexpr std::uint8_t kScans = 3;
  if (byHost.empty() && names.size() > kScanned && ++hostLookups > kScans) indexHosts();
  if (byHost.empty()) {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (!names[i].gone && this->host(i) == host) return long(i);
    return -1;
  }
  std::size_t mask = byHost.size() - 1;
  for (std::size_t at = std::hash<std::string_view>()(host) & mask;; at = (at + 1) & mask) {
    std::uint32_t k = byHost[at];
    if (k == 0) return -1;
    if (k != kHostGone && !names[k - 1].gone && this->host(k - 1) == host) return long(k - 1);
  }
}

bool Listing::dropSlot(std::size_t i, const CodePage& cp) {
  NameSlot& s = names[i];
  if (!releaseShortName(names, nameBytes, cp, byShort, std::uint32_t(i))) return false;
  if (longIndexBuilt && s.textOk()) {
    auto it = byLong.find(cp.upper(text(i)));
    if (it != byLong.end()) std::erase(it->second, std::uint32_t(i));
    if (it != byLong.end() && it->second.empty()) byLong.erase(it);
  }
  unindexHost(std::uint32_t(i));
  s.gone = true;
  ++goneCount;
  return true;
}

// Open addressing, at most half full: no allocation per name.
void Listing::indexHosts() const {
  std::size_t size = 16;
  while (size < 2 * (names.size() + 1)) size *= 2;
  byHost.assign(size, 0);
  for (std::uint32_t i = 0; i < names.size(); ++i)
    if (!names[i].gone) indexHost(i);
}

void Listing::indexHost(std::uint32_t i) const {
  if (byHost.empty()) return;
  if (2 * (i + 1) > byHost.size()) return indexHosts();
  std::size_t mask = byHost.size() - 1;
  std::size_t at = std::hash<std::string_view>()(host(i)) & mask;
  while (byHost[at] != 0 && byHost[at] != kHostGone) at = (at + 1) & mask;
  byHost[at] = i + 1;
}

// The place of a removed name is free for the next one: a name made and
// taken away again and again (a copy's work file) finds its place at once.
void Listing::unindexHost(std::uint32_t i) const {
  if (byHost.empty()) return;
  std::size_t mask = byHost.size() - 1;
  for (std::size_t at = std::hash<std::string_view>()(host(i)) & mask;; at = (at + 1) & mask) {
    if (byHost[at] == 0) return;
    if (byHost[at] == i + 1) {
      byHost[at] = kHostGone;
      return;
    }
  }
}

// The slots of removed names go; the others move down, and the tables
// that name them by index are made again for their new places.
bool Listing::compact() {
  std::vector<std::uint32_t> moved(names.size(), ShortTable::kNoSlot);
  std::vector<NameSlot> kept;
  kept.reserve(names.size() - goneCount);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].gone) moved[i] = std::uint32_t(kept.size()), kept.push_back(names[i]);
  ShortTable table;
  names = std::move(kept);
  if (!table.copyFrom(byShort, names, &moved)) return false;
  byShort = std::move(table);
  goneCount = 0;
  byLong.clear();
  longIndexBuilt = false;
  bool indexed = !byHost.empty();
  byHost.clear();
  if (indexed) indexHosts();
  storedAttrPages.clear();
  storedAttrPages.resize((names.size() + kAttrPage - 1) / kAttrPage);
  return true;
}

namespace {

// The names read from a directory: their bytes in the listing's name
// bytes, and their lengths and types beside them until the slots are made
// (a host name holds at most 255 bytes). The names are counted before
// their slots are made, and what only counting needs is not kept with the
// names.
class NameStore {
 public:
  explicit NameStore(NameBytes& bytes) : bytes_(bytes) {}
  // False when the name bytes are full.
  bool keepEntry(std::string_view name, unsigned char type) {
    std::optional<NameRef> ref = bytes_.keep(name);
    if (!ref) return false;
    if (ref->offset() == 0) blockStarts_.push_back(entries_.size());
    entries_.push_back(std::uint16_t(name.size() | unsigned(type) << 8));
    return true;
  }
  std::size_t entries() const { return entries_.size(); }
  // Calls f(ref, size, type) for each entry kept so far, in order, then
  // lets go of the lengths and types.
  template <class F>
  void takeEntries(F f) {
    std::size_t block = 0, at = 0, next = 0;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
      if (next < blockStarts_.size() && blockStarts_[next] == k) block = next++, at = 0;
      std::size_t n = entries_[k] & 0xFF;
      f(NameRef(block, at), n, static_cast<unsigned char>(entries_[k] >> 8));
      at += n;
    }
    std::vector<std::uint16_t>().swap(entries_);
  }

 private:
  NameBytes& bytes_;
  std::vector<std::uint16_t> entries_;    // length | type << 8, in order
  std::vector<std::size_t> blockStarts_;  // the first entry of each block
};

}  // namespace

// The names are read into the store first and counted, so the slots are
// made once at their final number: vectors grown as they fill would hold
// the old and the new buffer at once, at the listing's peak.
std::shared_ptr<Listing> ListingCache::read(const std::string& hostDir, const DirWatch::Path* watched,
                                            const DirStamp& stamp, const NamesRead& namesRead) {
  // Read with getdents64 into a buffer kept for the next directory: a
  // directory stream would also look at the directory (fstat) for every
  // one read, and a tree being copied reads thousands of small ones. The
  // directory the watch holds is the one the stamp was taken of: read
  // through the descriptor it holds, or opened through it, it needs no
  // walk of the path.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
  unique_fd own;
  int fd = watched ? watched->namesFd() : -1;
  if (fd < 0) {
    int at = watched ? watched->dirFd() : -1;
    own.reset(at >= 0 ? ::openat(at, ".", kFlags) : ::open(hostDir.c_str(), kFlags));
    if (!own) return nullptr;
    fd = own.get();
  }
  auto listing = std::make_shared<Listing>();
  listing->stamp = stamp;
  listing->racy = !trustedAfterRead(stamp, fd);
  NameStore store(listing->nameBytes);
  // Not cleared: the kernel writes what it gives, and a cleared buffer
  // would have every page of it touched before the first read.
  if (!entryBuffer_) entryBuffer_ = std::make_unique_for_overwrite<char[]>(kEntryBuffer);
  // An error ends the names read, as it ends a directory stream.
  for (ssize_t got; (got = getdents64(fd, entryBuffer_.get(), kEntryBuffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const dirent64*>(entryBuffer_.get() + at);
      at += e->d_reclen;
      std::string_view name = e->d_name;
      if (name == "." || name == ".." || name.size() > 255) continue;
      // The short-name table's indices reach half a billion names.
      if (store.entries() + 1 >= ShortTable::kMostSlots || !store.keepEntry(name, e->d_type)) {
        errno = ENOMEM;
        return nullptr;
      }
    }
  }
  own.reset();
  listing->names.reserve(store.entries());
  std::string text;
  bool full = false;
  store.takeEntries([&](NameRef ref, std::size_t size, unsigned char type) {
    std::string_view name = listing->nameBytes.at(ref, size);
    // ASCII is the same in every code page: most names need no converting.
    bool ascii = IsAscii(name);
    bool textOk = ascii || cp_.fromHost(name, text);
    if (ascii || text == name) {
      listing->names.emplace_back(ref, size, textOk, false, type);
      return;
    }
    // The slot wants the two forms side by side.
    std::optional<NameRef> both = listing->nameBytes.keep(NameSlot::apartForms(name, text));
    full = full || !both;
    if (both) listing->names.emplace_back(*both, size, textOk, true, type);
  });
  if (full) {
    errno = ENOMEM;
    return nullptr;
  }
  listing->storedAttrPages.resize((listing->names.size() + Listing::kAttrPage - 1) / Listing::kAttrPage);
  if (namesRead) namesRead(listing);
  assignShortNames(listing->names, listing->nameBytes, cp_, listing->byShort);
  ++reads_;
  return listing;
}

void ListingCache::hold(Kept& kept, std::shared_ptr<Listing> listing) {
  namesKept_ = namesKept_ - kept.names + listing->names.size();
  kept.names = listing->names.size();
  kept.listing = std::move(listing);
}

void ListingCache::usedNow(Kept& kept) {
  if (kept.unwatched && kept.listing->watched) {  // watched again: it holds its directory open again
    order_.splice(order_.begin(), unwatched_, kept.used);
    kept.unwatched = false;
    return trim();
  }
  std::list<std::string>& order = orderOf(kept);
  if (kept.used != order.begin()) order.splice(order.begin(), order, kept.used);  // the node moves
}

// A listing nobody else holds gives up its watch in place (a search may
// still be going through the directory its watch holds open); one read
// just after its directory changed is trusted by its stamp only for a
// while, and goes.
void ListingCache::trim() {
  while (order_.size() > most_) {
    auto last = map_.find(order_.back());
    Kept& k = last->second;
    if (k.listing.use_count() == 1 && k.listing->watched && !k.listing->racy) {
      k.listing->watched.reset();
      k.listing->watchMark = 0;
      unwatched_.splice(unwatched_.begin(), order_, k.used);
      k.unwatched = true;
      continue;
    }
    namesKept_ -= k.names;
    map_.erase(last);
    order_.pop_back();
  }
  while (!unwatched_.empty() &&
         (unwatched_.size() > kMostUnwatched || (map_.size() > kFewestKept && namesKept_ > kNamesKept))) {
    auto last = map_.find(unwatched_.back());
    namesKept_ -= last->second.names;
    map_.erase(last);
    unwatched_.pop_back();
  }
  while (order_.size() > kFewestKept && namesKept_ > kNamesKept) {
    auto last = map_.find(order_.back());
    namesKept_ -= last->second.names;
    map_.erase(last);
    order_.pop_back();
  }
}

std::shared_ptr<const Listing> ListingCache::get(const std::string& hostDir, const DirStamp* known,
                                                 const NamesRead& namesRead) {
  auto it = map_.find(hostDir);  // looked up once: a walk asks for a listing at every step
  if (it != map_.end() && it->second.listing->currentByWatch()) {
    usedNow(it->second);
    return it->second.listing;
  }
  // Watched before the stamp is taken: a change after the stamp then shows
  // in the watch. A stamp the caller took earlier would leave a gap.
  auto watched = watch_.watch(hostDir);
  DirStamp stamp;
  DirWatch::Opened opened;
  if (known && !watched)
    stamp = *known;
  else if (watched && watched->takeOpened(opened))
    stamp = {opened.dev, opened.ino, opened.mtime, opened.ctime};  // looked at just now, after the watch
  else if (!stampOf(hostDir, stamp))
    return nullptr;
  if (it != map_.end() && it->second.listing->stamp == stamp &&
      (!it->second.listing->racy || nowNanos() < it->second.listing->ownUntil)) {
    it->second.listing->watchFrom(std::move(watched));
    usedNow(it->second);
    return it->second.listing;
  }
  auto fresh = read(hostDir, watched.get(), stamp, namesRead);
  if (!fresh) return nullptr;
  fresh->watchFrom(std::move(watched));
  return keepNew(hostDir, std::move(fresh));
}

std::shared_ptr<const Listing> ListingCache::keepNew(const std::string& hostDir,
                                                     std::shared_ptr<Listing> fresh) {
  auto it = map_.find(hostDir);
  if (it != map_.end()) {
    hold(it->second, fresh);
    usedNow(it->second);
    return fresh;
  }
  order_.push_front(hostDir);
  hold(map_.emplace(hostDir, Kept{nullptr, order_.begin()}).first->second, fresh);
  trim();
  return fresh;
}

std::shared_ptr<const Listing> ListingCache::current(const std::string& hostDir) {
  auto it = map_.find(hostDir);
  if (it == map_.end() || !it->second.listing->currentByWatch()) return nullptr;
  usedNow(it->second);
  return it->second.listing;
}

void ListingCache::forget(const std::string& hostDir) {
  auto it = map_.find(hostDir);
  if (it == map_.end()) return;
  namesKept_ -= it->second.names;
  orderOf(it->second).erase(it->second.used);
  map_.erase(it);
}

std::shared_ptr<const Listing> ListingCache::dropped(const std::string& hostDir) {
  forget(hostDir);
  return nullptr;
}

std::shared_ptr<Listing> ListingCache::copyOf(const Listing& l) {
  auto c = std::make_shared<Listing>();
  c->names = l.names;
  c->nameBytes = l.nameBytes;
  c->goneCount = l.goneCount;
  c->watched = l.watched;
  c->watchMark = l.watchMark;
  c->byHost = l.byHost;  // the same names at the same places
  // The stored attributes are read again as searches come to them.
  c->storedAttrPages.resize((c->names.size() + 1 + Listing::kAttrPage - 1) / Listing::kAttrPage);
  if (!c->byShort.copyFrom(l.byShort, c->names)) return nullptr;
  return c;
}

// The changed listing, with the directory's stamp after the change. A
// watched one expects the one name event of the change instead.
std::shared_ptr<const Listing> ListingCache::keep(const std::string& hostDir,
                                                  std::shared_ptr<Listing> changed) {
  if (!changed) return dropped(hostDir);
  if (changed->watched) {
    ++changed->watchMark;
    watch_.changedHere();
  } else {
    if (!stampOf(hostDir, changed->stamp)) return dropped(hostDir);
    changed->racy = !settled(std::max(changed->stamp.mtime, changed->stamp.ctime));
    changed->ownUntil = nowNanos() + kRacyNanos;
  }
  changed->storedAttrPages.resize((changed->names.size() + Listing::kAttrPage - 1) / Listing::kAttrPage);
  auto it = map_.find(hostDir);
  if (it == map_.end()) return keepNew(hostDir, std::move(changed));
  hold(it->second, changed);  // taken in place: already the one kept, with another count of names
  return changed;
}

std::shared_ptr<const Listing> ListingCache::added(const std::string& hostDir, std::string_view host,
                                                   unsigned char type) {
  auto it = map_.find(hostDir);
  if (it == map_.end()) return nullptr;
  const Listing& l = *it->second.listing;
  if (host.size() > 255 || l.names.size() + 1 >= ShortTable::kMostSlots || l.findHost(host) >= 0)
    return dropped(hostDir);
  std::string text;
  // ASCII is the same in every code page, as when a directory is read.
  bool ascii = IsAscii(host);
  bool textOk = ascii || cp_.fromHost(host, text);
  if (ascii) text = host;
  bool apart = text != host;
  // A listing nobody else holds takes the name in place: a directory being
  // filled by a copy is not copied once for every name.
  std::shared_ptr<Listing> c = it->second.listing.use_count() == 1 ? it->second.listing : copyOf(l);
  if (!c || (!c->byShort.roomFor(c->names.size()) && !c->byShort.grow(c->names))) return dropped(hostDir);
  std::optional<NameRef> ref =
      c->nameBytes.keep(apart ? NameSlot::apartForms(host, text) : std::string(host));
  if (!ref) return dropped(hostDir);
  c->names.emplace_back(*ref, host.size(), textOk, apart, type);
  const std::uint32_t made = std::uint32_t(c->names.size() - 1);
  // Its short name, and any alias it moves, as a read of the directory
  // gives them; a case twin of a name kept as it is can change what other
  // names keep: the directory is read again then.
  if (!addShortName(c->names, c->nameBytes, cp_, c->byShort, made)) return dropped(hostDir);
  const NameSlot& slot = c->names[made];
  // An index of long names made already takes the new one in place: a
  // directory a copy fills is asked for a long name at every file, and
  // making the index again for each would take time with the square of
  // the names.
  if (c->longIndexBuilt && slot.textOk()) c->byLong[cp_.upper(c->text(made))].push_back(made);
  c->indexHost(made);
  usedNow(it->second);  // as a look-up would have it
  return keep(hostDir, std::move(c));
}

// A removal hands the removed name's alias on to the name a read of the
// directory would give it (if any) and so on, and moves no other; only
// where case twins wanted the removed one's own name is the directory read
// again. So a directory being emptied is neither read again nor copied
// for every name. Once most of its slots are gone they are let go of in
// one pass.
void ListingCache::removed(const std::string& hostDir, std::string_view host) {
  auto it = map_.find(hostDir);
  if (it == map_.end()) return;
  const Listing& l = *it->second.listing;
  long i = l.findHost(host);
  if (i < 0) return forget(hostDir);
  const NameSlot& s = l.names[std::size_t(i)];
  if (l.byShort.hasFreedNames() || l.byShort.lookup(s.shortName) != i || l.byShort.contested(s.shortName))
    return forget(hostDir);
  std::shared_ptr<Listing> c = it->second.listing.use_count() == 1 ? it->second.listing : copyOf(l);
  if (!c || !c->dropSlot(std::size_t(i), cp_)) return forget(hostDir);
  constexpr std::size_t kFewGone = 64;
  if (c->goneCount >= kFewGone && 2 * c->goneCount > c->names.size() && !c->compact()) return forget(hostDir);
  if (c->watched) c->watched->nameRemovedHere();
  keep(hostDir, std::move(c));
}

void ListingCache::replaced(const std::string& hostDir, std::string_view host) {
  auto it = map_.find(hostDir);
  if (it == map_.end()) return;
  if (it->second.listing->findHost(host) < 0) return forget(hostDir);
  keep(hostDir, it->second.listing);  // the name event the rename brings is the machine's own
}

}  // namespace kd::dos_detail
