// Find first / find next: entries in host directory order under the DOS
// attribute rules, "." and ".." below a root, the volume label in a root.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path.h"
#include "machine/bios/host_text.h"
#include "machine/dos/dos_impl.h"
#include "machine/dos/read_ahead.h"

namespace kd {

using namespace dos_detail;

namespace {

constexpr std::uint8_t kAskedBits = attr::Hidden | attr::System | attr::Directory;
constexpr std::size_t kReadAheadSpan = 2048;  // beyond what one listing of the filer takes

bool wanted(std::uint8_t a, std::uint16_t asked) { return (a & kAskedBits & ~asked) == 0; }

// The attributes an entry shows without reading it: its type (special
// files are system files) and the hidden dot of its name.
std::uint8_t attributesByName(const Listing& l, std::size_t i) {
  unsigned char type = l.names[i].type();
  std::uint8_t a = type == DT_DIR ? attr::Directory : 0;
  if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK) a |= attr::System;
  if (l.host(i).starts_with('.')) a |= attr::Hidden;
  return a;
}

// The drive's label: the root directory's own name, as DOS text.
std::string labelFor(const std::string& root) {
  std::string base = root.substr(root.rfind('/') + 1);
  std::string label;
  for (unsigned char c : base) {
    if (label.size() == 11) break;
    if ((c >= 'a' && c <= 'z')) c = std::uint8_t(c - 32);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') label += char(c);
  }
  if (label.empty()) label = "HOST";
  if (label.size() > 8) label.insert(8, ".");
  return label;
}

}  // namespace

// The record of one entry, stat'ed relative to its open directory: a
// symbolic link shows its target, a dangling one lists as a plain file.
FindRecord Dos::Impl::recordFor(int dirFd, const std::string& hostDir, const std::string& name,
                                unsigned char type, std::string_view dosName, bool* found,
                                Listing::StoredAttr* cache, bool readStored, std::int64_t* unreadCtime) {
  FindRecord r;
  struct stat st {};
  bool linked = type == DT_LNK;
  if (fstatat(dirFd, name.c_str(), &st, 0) != 0) {
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      *found = false;
      return r;
    }
    linked = S_ISLNK(st.st_mode);
    st.st_mode = (st.st_mode & ~S_IFMT) | S_IFREG;
    st.st_size = 0;
  } else if (type == DT_UNKNOWN) {
    struct stat lst {};
    linked = fstatat(dirFd, name.c_str(), &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
  }
  *found = true;
  std::int64_t ctime = nanos(st.st_ctim);
  if (!cache || !cache->get(ctime, r.attr)) {
    char blob[256];
    bool special = linked && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    ssize_t n = special || !readStored ? -1 : readAttrib(dirFd, name, hostDir, blob, sizeof blob);
    r.attr = attributesFrom(st, name, blob, n);
    // What was not read is not kept for a search that reads it.
    if (cache && (readStored || special)) cache->set(settled(ctime) ? ctime : -1, r.attr);
    if (unreadCtime && !readStored && !special) *unreadCtime = ctime;
  }
  r.time = packDosTime(st.st_mtim.tv_sec);
  r.size = S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : 0;
  r.name = dosName;
  r.link = linked;
  return r;
}

bool Dos::Impl::matches(const FindCursor& c, std::size_t i) const {
  const NameSlot& s = c.listing->names[i];
  // "*.*" asks for every name: counting a large directory spares the fields.
  return !s.shortName.empty() && !s.gone &&
         (c.anyName || matchFields(c.pattern, toFields(s.shortName, cp), cp));
}

// The read-ahead of a search going on: the next span started half way
// through the one before, taken over at its end.
void Dos::Impl::readOn(FindCursor& c, std::size_t i) {
  if (!c.ahead) return;
  if (i >= c.ahead->end() && c.aheadNext) c.ahead = std::move(c.aheadNext);
  std::size_t last = std::min(c.listing->names.size(), c.end);
  std::size_t from = c.ahead->end();
  if (c.aheadNext || from >= last || i < c.ahead->first() + (from - c.ahead->first()) / 2) return;
  c.aheadNext = std::make_unique<ReadAhead>(*this, c, c.listing, std::min(last - from, kReadAheadSpan),
                                            options.readAheadThreads, false, from);
}

// An alias is the one the directory's names give it now. When two names
// wanted one alias, the larger took another; once the smaller is removed
// (a walk emptying the directory removes what it is given) a fresh read
// gives the larger the first one, which the listing this search holds
// does not know: the record names the entry as the directory does now.
void Dos::Impl::currentAlias(const FindCursor& c, std::size_t i, FindRecord& out) {
  const Listing* now = listings.kept(c.hostDir);
  if (now == c.listing.get()) return;  // nothing changed since the search began
  std::shared_ptr<const Listing> read;
  if (!now) {
    read = listings.get(c.hostDir);
    if (!(now = read.get())) return;
  }
  long j = now->findHost(c.listing->host(i));
  if (j >= 0) out.name = now->names[std::size_t(j)].shortName;
}

bool Dos::Impl::nextRecord(FindCursor& c, FindRecord& out) {
  if (!c.pending.empty()) {
    out = c.pending.front();
    c.pending.erase(c.pending.begin());
    return true;
  }
  if (c.labelOnly) return false;
  const auto& names = c.listing->names;
  while (c.index < std::min(names.size(), c.end)) {
    std::size_t i = c.index++;
    if (!matches(c, i)) continue;
    bool found = false;
    FindRecord r;
    std::int64_t unread = kStoredBitsRead;
    if ((c.namesOnly || (c.dirsByName && names[i].type() == DT_DIR)) && names[i].type() != DT_UNKNOWN) {
      r.attr = attributesByName(*c.listing, i);
      r.link = names[i].type() == DT_LNK;
      r.name = names[i].shortName;
      found = true;
    } else if (readOn(c, i), !c.ahead || !c.ahead->take(i, r, found, unread)) {
      const NameSlot& s = names[i];
      c.name.assign(c.listing->host(i));
      r = recordFor(c.dir(), c.hostDir, c.name, s.type(), s.shortName, &found, c.listing->storedAttr(i),
                    c.readStored, &unread);
    }
    if (found && wanted(r.attr, c.attrs)) {
      if (c.late && unread != kStoredBitsRead) c.late->entries.push_back({i, r.attr, unread});
      out = r;
      const NameSlot& s = names[i];
      if (!s.ownName) currentAlias(c, i, out);
      out.hostName = c.listing->host(i);
      out.hostNameText = s.textOk() && !hasControlCode(out.hostName) && cellsAsTerminal(out.hostName, cp)
                             ? c.listing->text(i)
                             : std::string_view();
      return true;
    }
  }
  return false;
}

std::size_t Dos::searchesStarted() const { return impl_->searchesStarted; }

DosError Dos::findFirst(std::string_view path, std::uint16_t attrs, FindState& state, FindRecord& out,
                        StoredBits stored) {
  state = FindState{};
  Impl& d = *impl_;
  ++d.searchesStarted;
  ParsedPath p = d.parse(path);
  if (p.parts.empty() || p.trailingSeparator) return DosError::NoMoreFiles;
  std::string pattern = p.parts.back();
  Location dir;
  std::optional<DirStamp> seen;
  if (DosError e = d.walk(p, p.parts.size() - 1, dir, &seen); !ok(e)) return e;
  if (!IsDeepForm(path) && !d.fitsDos(dir)) return DosError::PathTooLong;

  auto c = std::make_shared<FindCursor>();
  c->hostDir = d.hostPath(dir);
  // Unread stored bits cannot leave an entry out of a search that asks
  // for hidden and system entries alike; of any other they can.
  constexpr std::uint16_t kEither = attr::Hidden | attr::System;
  c->readStored = stored == StoredBits::Read || (attrs & kEither) != kEither;
  bool later = stored == StoredBits::Later && !c->readStored;
  // "*.*" takes every entry: in a directory read now, the threads that
  // read ahead start on the names while their short names are being made.
  // The threads read through a directory the search opens itself; a
  // small directory (most of a tree) is read through the one its
  // listing's watch holds open.
  ListingCache::NamesRead namesRead;
  if (attrs != attr::Volume && !(attrs & attr::NamesOnly) && d.options.readAheadThreads > 0 &&
      hasWildcards(pattern) && toFields(d.cp.upper(pattern), d.cp) == std::string(11, '?'))
    namesRead = [&d, &c](const std::shared_ptr<const Listing>& l) {
      if (l->names.size() < d.options.readAheadFrom) return;
      c->dirFd.reset(::open(c->hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (c->dirFd)
        c->ahead = std::make_unique<ReadAhead>(d, *c, l, std::min(l->names.size(), kReadAheadSpan),
                                               d.options.readAheadThreads, true);
    };
  c->listing = d.listingOf(dir, seen, namesRead);
  if (!c->listing) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
  if (!hasWildcards(pattern) && pattern != "." && pattern != "..") {
    // A plain name finds its entry by short or long name.
    long i = c->listing->find(pattern, d.cp);
    // None: nothing else can match it, and the directory need not be opened.
    if (i < 0) return DosError::NoMoreFiles;
    pattern = c->listing->names[std::size_t(i)].shortName.str();
    // That entry alone is looked at, not every name of the directory.
    c->index = std::size_t(i);
    c->end = std::size_t(i) + 1;
  }
  bool readAhead = c->end == SIZE_MAX && c->listing->names.size() >= d.options.readAheadFrom &&
                   d.options.readAheadThreads > 0 && !(attrs & attr::NamesOnly) && attrs != attr::Volume;
  // One name is looked up where the listing's watch holds; a walk through
  // the directory also asks whether it is still there.
  if (!c->dirFd && !readAhead &&
      (c->end != SIZE_MAX || (c->listing->watched && c->listing->watched->linkedNow())))
    c->dirAt = c->listing->dirFd();
  if (!c->dirFd && c->dirAt < 0)
    c->dirFd.reset(::open(c->hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (c->dir() < 0) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
  c->attrs = attrs;
  c->namesOnly = attrs & attr::NamesOnly;
  c->dirsByName = attrs & attr::DirectoriesByName;
  bool root = dir.host.empty();
  c->pattern = toFields(d.cp.upper(pattern), d.cp);
  if (pattern.empty()) c->pattern = std::string(11, '\0');  // matches nothing
  c->anyName = c->pattern == std::string(11, '?');
  if (root && (attrs & attr::Volume)) {
    struct stat st {};
    std::string label = labelFor(d.drives[dir.drive]->root);
    if (stat(c->hostDir.c_str(), &st) == 0 && matchFields(c->pattern, toFields(label, d.cp), d.cp)) {
      FindRecord r;
      r.attr = attr::Volume;
      r.time = packDosTime(st.st_mtim.tv_sec);
      r.name = label;
      c->pending.push_back(r);
    }
  }
  c->labelOnly = attrs == attr::Volume;
  if (later && !c->labelOnly) {
    c->late = std::make_shared<LateBits>();
    c->late->search.assign(path);
    c->late->hostDir = c->hostDir;
    c->late->dirFd.reset(::fcntl(c->dir(), F_DUPFD_CLOEXEC, 0));
    c->late->listing = c->listing;
    if (c->late->dirFd) {
      d.late.push_back(c->late);
    } else {
      c->readStored = true;
      c->late.reset();
    }
  }
  if (!root && (attrs & attr::Directory) && !c->labelOnly && !(attrs & attr::NoDotEntries)) {
    for (const char* name : {".", ".."}) {
      // A pattern that cannot match them spares their stat and attributes.
      if (!matchFields(c->pattern, toFields(name, d.cp), d.cp)) continue;
      bool found = false;
      FindRecord r =
          d.recordFor(c->dir(), c->hostDir, name, DT_DIR, name, &found, nullptr, c->readStored || later);
      if (found) c->pending.push_back(r);
    }
  }
  // The threads that read ahead start before ".." and the label are
  // handed out, so entries are ready when find next comes to them.
  if (!c->ahead && readAhead && c->dirFd)
    c->ahead =
        std::make_unique<ReadAhead>(d, *c, c->listing, std::min(c->listing->names.size(), kReadAheadSpan),
                                    d.options.readAheadThreads, false);
  state.cursor = c;
  return findNext(state, out);
}

std::size_t Dos::countRemaining(const FindState& state) const {
  if (!state.cursor || state.cursor->labelOnly) return 0;
  const FindCursor& c = *state.cursor;
  std::size_t n = c.pending.size();
  for (std::size_t i = c.index; i < c.listing->names.size(); ++i)
    if (impl_->matches(c, i) && wanted(attributesByName(*c.listing, i), c.attrs)) ++n;
  return n;
}

DosError Dos::findNext(FindState& state, FindRecord& out) {
  if (!state.cursor || !impl_->nextRecord(*state.cursor, out)) {
    state.cursor.reset();
    return DosError::NoMoreFiles;
  }
  // A search with nothing more to give lets go of its listing at once: the
  // caller may remove or add the entry it was given (a marked entry
  // looked up by name), and the cached listing then takes that in place
  // instead of being copied beside the one the search held.
  const FindCursor& c = *state.cursor;
  if (c.pending.empty() && (c.labelOnly || c.index >= std::min(c.listing->names.size(), c.end))) {
    state.lastHostName.assign(out.hostName);
    state.lastHostNameText.assign(out.hostNameText);
    out.hostName = state.lastHostName;
    out.hostNameText = state.lastHostNameText;
    state.cursor.reset();
  }
  return DosError::Ok;
}

bool Dos::storedBitsPending() const {
  for (const auto& g : impl_->late)
    if (!g->entries.empty()) return true;
  return false;
}

void Dos::settleStoredBits(const StoredBitsChanged& changed, const StoredBitsWanted& only) {
  std::string host;
  char blob[256];
  for (const auto& g : impl_->late) {
    std::erase_if(g->entries, [&](const LateBits::Entry& e) {
      const NameSlot& s = g->listing->names[e.index];
      if (only && !only(g->search, s.shortName.view())) return false;
      host.assign(g->listing->host(e.index));
      ssize_t n = impl_->readAttrib(g->dirFd.get(), host, g->hostDir, blob, sizeof blob);
      std::uint8_t attrs = Impl::withStoredBits(e.attrs, blob, n);
      g->listing->storedAttr(e.index)->set(settled(e.ctime) ? e.ctime : -1, attrs);
      if (attrs != e.attrs) changed(g->search, s.shortName.view(), attrs);
      return true;
    });
  }
  // A search still giving records keeps its group; one done and read goes.
  std::erase_if(impl_->late, [](const auto& g) { return g->entries.empty() && g.use_count() == 1; });
}

bool dos_detail::cellsAsTerminal(std::string_view host, const CodePage& cp) {
  if (!cp.doubleByte()) return true;
  HostText text(host);
  for (std::size_t i = 0; i < text.pieces().size(); ++i) {
    std::string_view piece = text.piece(i);
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(piece[k]); };
    // Half-width katakana (U+FF61 to U+FF9F: EF BD A1 to EF BE 9F) are single bytes.
    bool halfWidthKana =
        piece.size() >= 3 && b(0) == 0xEF && ((b(1) == 0xBD && b(2) >= 0xA1) || b(1) == 0xBE);
    if (b(0) >= 0x80 && text.pieces()[i].cells == 1 && !halfWidthKana) return false;
  }
  return true;
}

bool dos_detail::hasControlCode(std::string_view host) {
  return std::any_of(host.begin(), host.end(), [](char c) { return std::uint8_t(c) < 0x20 || c == 0x7F; });
}

}  // namespace kd
