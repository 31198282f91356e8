// The inside of Dos, shared by the files that implement it, one concept each.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "base/unique_fd.h"
#include "machine/dos/arena.h"
#include "machine/dos/code_page.h"
#include "machine/dos/copy_ahead.h"
#include "machine/dos/dir_watch.h"
#include "machine/dos/dos.h"
#include "machine/dos/listing.h"
#include "machine/dos/resolved_dirs.h"

namespace kd {

namespace dos_detail {
class ReadAhead;
}

// Where a search stands: the listing it walks and what it still owes.
namespace dos_detail {

// A record's stored bits were read, or it needs none: no ctime of an
// entry whose bits are still to be read.
constexpr std::int64_t kStoredBitsRead = INT64_MIN;

// The entries of one search whose stored bits it left for later: each with
// the attributes its record gave and its ctime then (for the cache).
struct LateBits {
  struct Entry {
    std::size_t index;
    std::uint8_t attrs;
    std::int64_t ctime;
  };
  std::string search;  // the path the search was given
  std::string hostDir;
  unique_fd dirFd;
  std::shared_ptr<const Listing> listing;
  std::vector<Entry> entries;
};

}  // namespace dos_detail

struct FindCursor {
  unique_fd dirFd;
  // Else the directory the listing's watch holds open, borrowed while the
  // cursor holds the listing: a search of one name opens nothing.
  int dirAt = -1;
  int dir() const { return dirFd ? dirFd.get() : dirAt; }
  std::shared_ptr<const dos_detail::Listing> listing;
  std::string hostDir;
  std::string pattern;      // 11 bytes: name and extension fields, "?" for any
  bool anyName = false;     // the pattern is "?" throughout: every name matches
  bool namesOnly = false;   // records from the names (attr::NamesOnly)
  bool dirsByName = false;  // those of directories (attr::DirectoriesByName)
  std::uint16_t attrs = 0;
  bool readStored = true;                      // the entries' stored attributes are read
  std::shared_ptr<dos_detail::LateBits> late;  // else, those to read later
  std::size_t index = 0;
  std::size_t end = SIZE_MAX;       // past the last name to look at
  std::string name;                 // scratch: the host name being looked at
  std::vector<FindRecord> pending;  // ".", ".." and the volume label come first
  bool labelOnly = false;
  // Last, so it is destroyed first: its threads read through dirFd.
  std::unique_ptr<dos_detail::ReadAhead> ahead;
  // The span after it, started when find next is half way through the
  // one before: a search that goes through a large directory (a copy, a
  // count) finds its records made ahead to the end.
  std::unique_ptr<dos_detail::ReadAhead> aheadNext;
};

namespace dos_detail {

// The DOS path limits: a directory path holds 67 characters with its drive
// and final backslash, a full file name 79.
constexpr std::size_t kDirPathLimit = 67;
constexpr std::size_t kLongPathLimit = 260;

// Two of a file's times, to the nanosecond.
inline bool sameInstant(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct Drive {
  std::string root;              // host directory, no trailing slash but for "/"
  bool automatic = false;        // given out for a directory too deep for DOS
  std::vector<std::string> cwd;  // host names below the root
  std::string cwdText;           // its DOS form when last seen, for a vanished directory
};

struct ParsedPath {
  int drive = -1;  // 0 = A; -1 when the path names none
  bool absolute = false;
  std::vector<std::string> parts;
  bool trailingSeparator = false;
};

// A resolved place: host names and DOS names from the drive root down.
struct Location {
  std::uint8_t drive = 0;
  std::vector<std::string> host;
  // The 8.3 and long names of each, once one of them differs from its host
  // name (apart); empty while none does (a walk down firm names), which
  // makes a copy cheap: the file calls copy their places often.
  std::vector<std::string> shortNames;
  std::vector<std::string> longNames;
  // The host path they make, once worked out (empty: not yet): every file
  // call asks for it a few times. Changed only with the names below.
  mutable std::string hostDir;
  bool apart = false;
  const std::string& shortName(std::size_t i) const { return apart ? shortNames[i] : host[i]; }
  const std::string& longName(std::size_t i) const { return apart ? longNames[i] : host[i]; }
  // The DOS names below the root, joined by backslashes.
  std::string joined(bool longForm) const {
    std::string out;
    for (std::size_t i = 0; i < host.size(); ++i)
      out += (i ? "\\" : "") + (longForm ? longName(i) : shortName(i));
    return out;
  }
  void add(std::string_view hostName, std::string shortName, std::string longName) {
    if (!apart && (shortName != hostName || longName != hostName)) {
      shortNames = longNames = host;
      apart = true;
    }
    host.emplace_back(hostName);
    if (apart) {
      shortNames.push_back(std::move(shortName));
      longNames.push_back(std::move(longName));
    }
    // A walk asks for the host path of every directory on its way: each
    // grows from the one before instead of being put together again.
    if (!hostDir.empty()) {
      if (hostDir.back() != '/') hostDir += '/';
      hostDir += hostName;
    }
  }
  void dropLast() {
    host.pop_back();
    if (apart) shortNames.pop_back(), longNames.pop_back();
    hostDir.clear();
  }
  // The place a remembered walk led to, copied into the room this one
  // has: a file call that keeps its Location between calls makes no
  // allocation for a directory it named before.
  void setRecalled(const ResolvedDirs::Entry& e) {
    drive = e.drive;
    host = e.host;
    apart = e.apart;
    shortNames = e.shortNames;
    longNames = e.longNames;
    hostDir = e.hostDir;
  }
};

// What the last component of a path names in its directory.
struct Leaf {
  Location dir;      // the directory that holds it
  std::string text;  // the component as written (DOS text)
  std::shared_ptr<const Listing> listing;
  long index = -1;        // -1: no such entry yet
  bool isDirRef = false;  // the path ends in ".", ".." or a root
  const NameSlot* slot() const { return index < 0 ? nullptr : &listing->names[std::size_t(index)]; }
  // The host name and long name of the entry, when there is one (slot()).
  std::string_view host() const { return listing->host(std::size_t(index)); }
  std::string longName(const CodePage& cp) const { return listing->longName(std::size_t(index), cp); }
  // Ready for another look-up; dir is set afresh by each.
  void restart() {
    text.clear();
    listing.reset();
    index = -1;
    isDirRef = false;
  }
};

// The entry a new one takes in a directory: dir and its listing, the host
// name, and the index of an entry DOS takes for the same name (-1: none).
struct NamedTarget {
  Location dir;
  std::shared_ptr<const Listing> listing;
  std::string host;
  long index = -1;
};

struct OpenFile {
  unique_fd fd;
  std::string hostPath;
  bool written = false;
  bool plainCopy = false;    // copy_file_range refused this file: sendfile, else read and write
  bool sendRefused = false;  // sendfile refused it too: read and write
  dev_t dev = 0;             // its file system, where known (0: not known)
  bool madeHere = false;     // created new by this handle: no attributes stored for it yet
  bool unnamed = false;      // made without a name (hostPath is its directory) until nameUnnamed
  std::string longName;      // of a file opened by name: the DOS long name it had then
  // The size the file had when opened, while the kernel copy alone has
  // moved its data from the start (-1 once anything else read or seeks):
  // a short kernel copy that has passed it is the end of the file.
  std::int64_t sizeAtOpen = -1;
  // Its access and modification times when opened by name (tv_nsec
  // UTIME_OMIT: not known): the times a copy gives, so that a file changed
  // during its copy never looks older than what was copied from it.
  timespec timesAtOpen[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  // The set-id bits copyFileMode gave, which a write may take away again:
  // copyFileTimes gives them back.
  mode_t setIdBits = 0;
  std::int64_t kernelCopied = 0;
  bool sparse = false;
  // Its mode and owner when opened by name (modeAtOpen 0: not known).
  mode_t modeAtOpen = 0;
  uid_t uidAtOpen = 0;
  gid_t gidAtOpen = 0;
  // The permission bits a new unnamed file was made with (0: private, to
  // be given its mode): copyFileMode has nothing to change when they are
  // the source's.
  mode_t modeMade = 0;
  // The permission bits a file this handle made has now, as the copy gave
  // them (0: not known): its attributes are then given without a look.
  mode_t modeNow = 0;
  bool kernelCopyEnded = false;
  // A new file the room of its source was set aside for (once).
  bool roomMade = false;
  // A source whose copy was made ahead into the handle aheadTo (0: none):
  // the bytes moved, which the first copyBlock between the two gives.
  std::uint16_t aheadTo = 0;
  std::size_t movedAhead = 0;
  // The times a new file made ahead was given (tv_nsec UTIME_OMIT: none).
  timespec timesGiven[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
  // A read, a write or a seek: the kernel copy no longer runs from the start.
  void movedByHand() {
    sizeAtOpen = -1;
    kernelCopyEnded = false;
  }
};

}  // namespace dos_detail

struct Dos::Impl {
  Impl(Memory& memory, DosOptions options);

  Memory& memory;
  DosOptions options;
  dos_detail::CodePage cp;
  // clock.cc: the local time of the last second asked for
  std::time_t clockSecond = -1;
  std::tm clockLocal{};
  dos_detail::DirWatch watches;  // before the two below, which hold it
  dos_detail::ListingCache listings;
  dos_detail::ResolvedDirs resolved;  // the walks that need not be made again
  // The directories whose changes are asked for (the windows'), by host
  // path: the kernel's watch of each, and how often it was taken anew.
  struct Followed {
    std::shared_ptr<const dos_detail::DirWatch::Path> path;
    std::uint64_t generation = 0;
  };
  std::map<std::string, Followed> followed;
  std::array<std::optional<dos_detail::Drive>, 26> drives;
  std::uint8_t current = 2;
  std::vector<char> newDrives;
  std::function<void()> automaticDrivesHook;
  // Open files by handle less the first one; a slot without a descriptor
  // is free. Room for all is reserved at the first, so a new one leaves
  // the others where they are.
  std::vector<dos_detail::OpenFile> files;
  // What the open and create calls looked up last, kept with their room: a
  // copy opens and makes files in the same two directories again and
  // again, and then makes no allocation for their places. Each call lets
  // go of the listing before it returns, so a listing that takes a new
  // name in place is not held here.
  dos_detail::Leaf openPlace;
  dos_detail::NamedTarget newPlace;
  // Host paths of the entries the named calls made (a copy's or a move's
  // files and directories): another case of the name never folds onto one
  // of them, since it came from a case twin of its source. Bounded.
  std::unordered_set<std::string> namedHere;
  void noteNamed(std::string hostPath) {
    if (namedHere.size() >= 65536) namedHere.clear();
    namedHere.insert(std::move(hostPath));
  }
  // The permission bits the kernel gave the last new unnamed file made
  // with the bits asked, and its file system, in the directory of a watch.
  struct MadeMode {
    std::weak_ptr<const dos_detail::DirWatch::Path> dir;
    mode_t asked = 0, made = 0;
    dev_t dev = 0;
  };
  MadeMode madeMode;
  // The copies of new files made ahead, and the look-up of the next
  // source asked for (kept with its room, as openPlace). A few in a row
  // not made (no unnamed files here, sources too large) and none is
  // asked for until the command ends.
  dos_detail::CopyAhead ahead;
  dos_detail::Leaf aheadPlace;
  static constexpr int kAheadMisses = 4;
  int aheadMissed = 0;
  dos_detail::Arena arena;
  // The process's own user and group, asked of the kernel once: a copy
  // compares every file's owner with them.
  const uid_t user = geteuid();
  const gid_t group = getegid();
  // The file systems between which the kernel refused its in-kernel copy
  // last (EXDEV): the files of a copy from one to the other go by
  // sendfile at once, without a refused call each.
  dev_t refusedFrom = 0, refusedTo = 0;
  std::uint8_t strategy = strategy::FirstFit;
  bool verify = false;
  std::size_t searchesStarted = 0;
  std::vector<std::shared_ptr<dos_detail::LateBits>> late;  // searches with stored bits to read
  bool ctrlBreak = true;
  ChildHooks hooks;
  bool lastRunInterrupted = false;  // Ctrl+C or Ctrl+\ came while the last child ran
  // The host's error of the last removal or attribute change that failed
  // (0: none): what failureReason says. failed keeps err and gives the
  // DOS error (as, or err's own); noted ends a call, a reason found for an
  // error that came without one.
  int failedWith = 0;
  DosError failed(int err, DosError as);
  DosError failed(int err);
  DosError noted(DosError e);

  // drives.cc
  void setUpDrives();
  DosError driveReady(std::uint8_t drive) const;
  DosError changeDirTo(std::string_view path);
  std::uint8_t driveOf(const dos_detail::ParsedPath& p) const {
    return p.drive < 0 ? current : std::uint8_t(p.drive);
  }
  std::string hostPath(std::uint8_t drive, const std::vector<std::string>& parts) const;
  const std::string& hostPath(const dos_detail::Location& loc) const {
    if (loc.hostDir.empty()) loc.hostDir = hostPath(loc.drive, loc.host);
    return loc.hostDir;
  }
  dos_detail::ParsedPath parse(std::string_view path) const;
  // Walks the directories of parts[0..count) from the start place; seen
  // gets the stamp of the directory at the end when the walk took one.
  // text: the DOS text of the directory, kept with a walk down names no
  // other entry can take from them, so that the next call naming it needs
  // neither a parse nor a walk (empty: none).
  DosError walk(const dos_detail::ParsedPath& p, std::size_t count, dos_detail::Location& loc,
                std::optional<dos_detail::DirStamp>* seen = nullptr, std::string_view text = {});
  // The place and listing of a directory a remembered walk's text names,
  // while the kernel's watch shows nothing changed on the way or in it.
  std::shared_ptr<const dos_detail::Listing> recalledWalk(std::string_view dirText,
                                                          dos_detail::Location& loc);
  // listing: when the directory was taken again from a recent walk, its
  // listing, current (else left empty).
  DosError resolveDir(std::string_view path, dos_detail::Location& loc,
                      std::optional<dos_detail::DirStamp>* seen = nullptr,
                      std::shared_ptr<const dos_detail::Listing>* listing = nullptr);
  // The listing of a walked directory, by the stamp the walk took if any.
  std::shared_ptr<const dos_detail::Listing> listingOf(
      const dos_detail::Location& dir, const std::optional<dos_detail::DirStamp>& seen,
      const dos_detail::ListingCache::NamesRead& namesRead = {}) {
    return listings.get(hostPath(dir), seen ? &*seen : nullptr, namesRead);
  }
  DosError resolveLeaf(std::string_view path, dos_detail::Leaf& leaf);
  DosError resolveExisting(std::string_view path, dos_detail::Leaf& leaf);
  // Opens the file a look-up found (files.cc).
  DosError openFound(const dos_detail::Leaf& leaf, std::uint8_t mode, std::uint16_t& handle);
  // The DOS names of a drive's current directory, from the listings.
  bool namesOf(std::uint8_t drive, const std::vector<std::string>& host, dos_detail::Location& loc);
  bool fitsDos(const dos_detail::Location& dir) const;
  void followHostCwd();
  char autoDrive(const std::string& hostDir);
  DosError enter(dos_detail::Location loc, bool makeCurrent);
  DosError hostToDos(std::string_view hostPath, DosText& out);

  // files.cc, attributes.cc
  std::uint8_t attributesOf(const std::string& hostPath, const struct stat& st, std::string_view hostName);
  std::uint8_t attributesFrom(const struct stat& st, std::string_view hostName, const char* blob,
                              ssize_t size);
  // The attributes of an entry whose record left its stored bits unread
  // (unread), once they are read (blob, size as from readAttrib).
  static std::uint8_t withStoredBits(std::uint8_t unread, const char* blob, ssize_t size);
  // The stored attribute of name in the directory dirFd (host path dir).
  ssize_t readAttrib(int dirFd, const std::string& name, const std::string& dir, char* buffer,
                     std::size_t size);
  std::atomic<bool> noGetxattrAt{false};  // the read-ahead threads read these too
  std::atomic<bool> noListxattrAt{false};
  // A written file gets its archive bit back, as DOS sets it on every write.
  void markArchived(int fd);
  DosError storeAttributes(const std::string& hostPath, const struct stat& st, std::string_view hostName,
                           std::uint8_t attrs);
  // now: the attributes it has, known to the caller.
  DosError storeAttributes(const std::string& hostPath, const struct stat& st, std::uint8_t now,
                           std::uint8_t attrs, int fd = -1);
  DosError createFile(std::string_view path, std::uint8_t attrs, bool exclusive, std::uint16_t& handle);
  // The handle of fd, opened at host path dir/name (name empty: dir is the path).
  DosError newHandle(unique_fd fd, std::string_view dir, std::string_view name, std::uint16_t& handle);
  dos_detail::OpenFile* file(std::uint16_t handle);
  // Releases the listings the two leaves hold.
  DosError renameHost(dos_detail::Leaf& from, dos_detail::Leaf& to, std::string_view newHost, bool replace);

  // shell_words.cc
  DosError writeHostText(const std::string& hostPath, const std::string& text, bool executable);

  // search.cc
  bool nextRecord(FindCursor& c, FindRecord& out);
  void currentAlias(const FindCursor& c, std::size_t i, FindRecord& out);
  void readOn(FindCursor& c, std::size_t i);
  // Whether entry i of the cursor's listing is one its pattern asks for.
  bool matches(const FindCursor& c, std::size_t i) const;
  FindRecord recordFor(int dirFd, const std::string& hostDir, const std::string& hostName, unsigned char type,
                       std::string_view dosName, bool* ok, dos_detail::Listing::StoredAttr* cache = nullptr,
                       bool readStored = true, std::int64_t* unreadCtime = nullptr);
};

namespace dos_detail {

DosError errnoToDos(int err, DosError fallback = DosError::AccessDenied);
std::uint32_t packDosTime(std::int64_t unixSeconds);
std::int64_t unpackDosTime(std::uint32_t dosTime);
// Field matching of DOS: both as 11-byte blank-padded name and extension.
std::string toFields(std::string_view name, const CodePage& cp);
bool matchFields(std::string_view pattern, std::string_view fields, const CodePage& cp);
// A host name with a control code is drawn as host text, which escapes it.
bool hasControlCode(std::string_view host);
// Whether the code-page form of a host name takes on the screen the cells
// the terminal gives its characters: on the DOS/V code page a character
// such as "±" or a Cyrillic letter is a pair of two cells that a terminal
// draws in one column, so such a name is drawn as host text instead.
bool cellsAsTerminal(std::string_view host, const CodePage& cp);
// Samba's user.DOSATTRIB value: parse and build.
bool parseDosAttrib(std::string_view blob, std::uint8_t& attrs);
std::string buildDosAttrib(std::uint8_t attrs);

}  // namespace dos_detail
}  // namespace kd
