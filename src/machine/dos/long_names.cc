// The long-file-name functions: true version 7, volume information, the
// long path form, and making and renaming entries under real host names.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path.h"
#include "machine/dos/dos_impl.h"
#include "machine/dos/folded_names.h"
#include "machine/dos/host_paths.h"

namespace kd {

using namespace dos_detail;

namespace {

// Long names lose trailing blanks and dots, as DOS 7 takes them.
std::string trimmedLongName(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.remove_suffix(1);
  // Only the end is cut: "a b. ." becomes "a b". A text of blanks and dots alone comes out empty,
  // and both callers pass the result to isLongName before they use it.
  return std::string(text);
}

constexpr std::uint16_t kCasePreserved = 0x0002, kUnicodeOnDisk = 0x0004, kLongNames = 0x4000;

// A file another may replace: a regular file, writable, and not the source
// itself under another name (a replace would then lose the data).
DosError checkReplaceable(const std::string& dst, const std::string& src) {
  struct stat sd {
  }, ss{};
  if (lstat(dst.c_str(), &sd) != 0 || lstat(src.c_str(), &ss) != 0) return errnoToDos(errno);
  if (!S_ISREG(sd.st_mode) || (sd.st_dev == ss.st_dev && sd.st_ino == ss.st_ino))
    return DosError::AccessDenied;
  if (!(sd.st_mode & S_IWUSR)) return DosError::AccessDenied;
  return DosError::Ok;
}

}  // namespace

void Dos::trueVersion(std::uint8_t& major, std::uint8_t& minor) const {
  major = 7;
  minor = 10;
}

// Takes a root only: "C:\" parses to no parts, while "C:\X" has one and gives PathNotFound. The
// drive is checked before the first field of out is set, so a failure leaves out as it was.
DosError Dos::volumeInfo(std::string_view root, VolumeInfo& out) {
  ParsedPath p = impl_->parse(root);
  if (!p.parts.empty()) return DosError::PathNotFound;
  if (DosError e = impl_->driveReady(impl_->driveOf(p)); !ok(e)) return e;
  out.fileSystem = "FAT";
  out.flags = kCasePreserved | kUnicodeOnDisk | kLongNames;
  out.maxNameLength = 255;
  out.maxPathLength = 260;
  return DosError::Ok;
}

DosError Dos::longPathForm(std::string_view path, DosText& out) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveExisting(path, leaf); !ok(e)) return e;
  Location loc = leaf.dir;
  if (const NameSlot* s = leaf.slot()) loc.add(leaf.host(), s->shortName.str(), leaf.longName(d.cp));
  out = IsDeepForm(path) ? std::string(kDeepPathPrefix) : std::string();
  out += std::string(1, char('A' + loc.drive)) + ":\\";
  out += loc.joined(true);
  if (d.parse(path).trailingSeparator && !loc.host.empty()) out += '\\';
  if (!IsDeepForm(path) && out.size() >= kLongPathLimit) return DosError::PathTooLong;
  return DosError::Ok;
}

// Unlike longPathForm, this puts no alias in for a name the code page cannot carry: the lossy
// conversion shows it with question marks. The result is for display and may not lead back to the
// entry.
DosError Dos::hostPathForm(std::string_view path, DosText& out) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveExisting(path, leaf); !ok(e)) return e;
  std::vector<std::string> names = leaf.dir.host;
  if (leaf.slot()) names.emplace_back(leaf.host());
  out = std::string(1, char('A' + leaf.dir.drive)) + ":\\";
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "\\" : "") + d.cp.fromHostLossy(names[i]);
  return DosError::Ok;
}

namespace {

std::string HostPathText(const Leaf& leaf, std::string_view last = {}) {
  std::vector<std::string> names = leaf.dir.host;
  if (leaf.slot()) names.emplace_back(leaf.host());
  if (!last.empty()) names.emplace_back(last);
  std::string host = std::string(1, char('A' + leaf.dir.drive)) + ":\\";
  for (std::size_t i = 0; i < names.size(); ++i) host += (i ? "\\" : "") + names[i];
  return host;
}

}  // namespace

DosError Dos::readablePath(std::string_view path, Readable& out) {
  Leaf leaf;
  if (DosError e = impl_->resolveExisting(path, leaf); !ok(e)) return e;
  out = readableName(HostPathText(leaf));
  return DosError::Ok;
}

namespace {

// The entry `like` names and the directory a copy of it would go into.
DosError resolveSourceAndDir(Dos::Impl& d, std::string_view toDir, std::string_view like, Leaf& dir,
                             Leaf& source) {
  if (DosError e = d.resolveExisting(like, source); !ok(e)) return e;
  if (!source.slot()) return DosError::FileNotFound;
  std::string dirPath(toDir);
  if (dirPath.size() > 3 && dirPath.back() == '\\') dirPath.pop_back();
  return d.resolveExisting(dirPath, dir);
}

}  // namespace

DosError Dos::readablePathNamed(std::string_view toDir, std::string_view like, Readable& out) {
  Leaf dir, source;
  if (DosError e = resolveSourceAndDir(*impl_, toDir, like, dir, source); !ok(e)) return e;
  out = readableName(HostPathText(dir, source.host()));
  return DosError::Ok;
}

DosError Dos::foldedOnto(std::string_view toDir, std::string_view like, Readable& out) {
  Leaf dir, source;
  if (DosError e = resolveSourceAndDir(*impl_, toDir, like, dir, source); !ok(e)) return e;
  std::string hostDir = impl_->hostPath(dir.dir);
  if (dir.slot()) hostDir = hostChild(hostDir, dir.host());
  std::optional<std::string> other = entryTakenFor(hostDir, source.host());
  if (!other) return DosError::FileNotFound;
  out = readableName(HostPathText(dir, *other));
  return DosError::Ok;
}

Dos::Readable Dos::readableName(std::string_view host) const {
  Readable r;
  if (!hasControlCode(host) && cellsAsTerminal(host, impl_->cp) && impl_->cp.fromHost(host, r.text)) return r;
  r.text = host;
  r.host = true;
  return r;
}

DosError Dos::longMakeDir(std::string_view path) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveLeaf(path, leaf); !ok(e)) return e;
  // leaf.slot() is set for a match by short name or by another case of the long name, so "new
  // folder" is refused beside "New Folder".
  if (leaf.isDirRef || leaf.slot()) return DosError::AccessDenied;
  std::string name = trimmedLongName(leaf.text), host;
  if (!isLongName(name, d.cp) || !d.cp.toHost(name, host)) return DosError::PathNotFound;
  std::string dir = d.hostPath(leaf.dir);
  if (mkdir(hostChild(dir, host).c_str(), 0777) != 0) return errnoToDos(errno);
  leaf.listing.reset();  // so the cached listing can take the name in place
  d.listings.added(dir, host, DT_DIR);
  return DosError::Ok;
}

static DosError longRenameTo(Dos::Impl& d, std::string_view from, std::string_view to, bool replace) {
  Leaf a, b;
  if (DosError e = d.resolveExisting(from, a); !ok(e)) return e;
  if (DosError e = d.resolveLeaf(to, b); !ok(e)) return e;
  if (a.isDirRef || b.isDirRef) return DosError::AccessDenied;
  if (a.dir.drive != b.dir.drive) return DosError::NotSameDevice;
  std::string name = trimmedLongName(b.text), host;
  if (!isLongName(name, d.cp) || !d.cp.toHost(name, host)) return DosError::PathNotFound;
  if (replace && b.slot()) {
    std::string dst = d.hostPath(b.dir) + "/" + std::string(b.host());
    std::string src = d.hostPath(a.dir) + "/" + std::string(a.host());
    if (DosError e = checkReplaceable(dst, src); !ok(e)) return e;
    host = b.host();  // the replaced file keeps its host name
  }
  return d.renameHost(a, b, host, replace);
}

DosError Dos::longRename(std::string_view from, std::string_view to) {
  return longRenameTo(*impl_, from, to, false);
}

DosError Dos::longReplace(std::string_view from, std::string_view to) {
  return longRenameTo(*impl_, from, to, true);
}

}  // namespace kd

namespace kd {

namespace {

// Whether the entry of host name `host` in host directory dir has a case
// twin beside it.
bool hasTwinAt(Dos::Impl& d, const std::string& dir, std::string_view host) {
  auto l = d.listings.get(dir);
  long i = l ? l->findHost(host) : -1;
  return i >= 0 && l->hasCaseTwin(std::size_t(i), d.cp);
}

// The listing of the DOS directory dir, and the place it names.
DosError listingOfDir(Dos::Impl& d, std::string_view dir, Location& loc,
                      std::shared_ptr<const Listing>& listing) {
  std::optional<DirStamp> seen;
  listing.reset();
  if (DosError e = d.resolveDir(dir, loc, &seen, &listing); !ok(e)) return e;
  if (!listing) listing = d.listingOf(loc, seen);
  if (!listing) return errno == EACCES ? DosError::AccessDenied : DosError::PathNotFound;
  return DosError::Ok;
}

// The entry of toDir for a new one with host name `host` and DOS long
// name `longName`, made after an entry of host directory sourceDir.
DosError targetNamed(Dos::Impl& d, std::string_view toDir, std::string_view host, std::string_view longName,
                     const std::string& sourceDir, NamedTarget& t) {
  t.host.assign(host);
  t.index = -1;
  if (DosError e = listingOfDir(d, toDir, t.dir, t.listing); !ok(e)) return e;
  t.index = t.listing->findHost(t.host);
  // Otherwise the entry DOS takes for the same name (another case of it):
  // that one is used or replaced, and keeps its own host name. Not for
  // case twins of the source, nor onto an entry a copy or move made (a
  // move takes twins one after the other): each is a file of its own and
  // arrives under its own name (a file system that folds case refuses the
  // second).
  if (t.index < 0) {
    long folded = t.listing->find(longName, d.cp);
    if (folded >= 0 && !hasTwinAt(d, sourceDir, t.host) &&
        !d.namedHere.count(hostChild(d.hostPath(t.dir), t.listing->host(std::size_t(folded)))))
      t.index = folded;
  }
  if (t.index >= 0) t.host.assign(t.listing->host(std::size_t(t.index)));
  return DosError::Ok;
}

DosError targetLike(Dos::Impl& d, std::string_view toDir, std::string_view like, NamedTarget& t) {
  Leaf model;
  if (DosError e = d.resolveExisting(like, model); !ok(e)) return e;
  if (model.isDirRef) return DosError::AccessDenied;
  return targetNamed(d, toDir, model.host(), model.longName(d.cp), d.hostPath(model.dir), t);
}

// O_EXCL leaves the last word to the kernel: a name that appeared after the listing was checked
// makes the open fail with EEXIST instead of opening that file.
constexpr int kCreateFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

DosError createTarget(Dos::Impl& d, NamedTarget& t, std::uint16_t& handle, DosText& made) {
  if (t.index >= 0) return DosError::FileExists;
  const std::string& dir = d.hostPath(t.dir);
  // In the directory the listing was checked in, when it was by the kernel's watch.
  int in = t.listing->dirFd();
  // Private until the copy gives it its source's mode.
  unique_fd fd(in >= 0 ? ::openat(in, t.host.c_str(), kCreateFlags, 0600)
                       : ::open(hostChild(dir, t.host).c_str(), kCreateFlags, 0600));
  if (!fd) return errno == EEXIST ? DosError::FileExists : errnoToDos(errno);
  t.listing.reset();  // so the cached listing can take the name in place
  // The listing that took the name was stamped just now.
  auto listing = d.listings.added(dir, t.host, DT_REG);
  if (!listing) listing = d.listings.get(dir);
  long i = listing ? listing->findHost(t.host) : -1;
  DosError e = i < 0 ? DosError::FileNotFound : DosError::Ok;
  if (ok(e)) made = listing->names[std::size_t(i)].shortName.str();
  if (ok(e)) e = d.newHandle(std::move(fd), dir, t.host, handle);
  if (!ok(e)) {
    unlink(hostChild(dir, t.host).c_str());
    return e;
  }
  d.file(handle)->madeHere = true;
  return e;
}

}  // namespace

DosError Dos::renameNamed(std::string_view from, std::string_view toDir, std::string_view like,
                          bool replace) {
  Impl& d = *impl_;
  Leaf a;
  NamedTarget t;
  if (DosError e = d.resolveExisting(from, a); !ok(e)) return e;
  if (a.isDirRef) return DosError::AccessDenied;
  if (DosError e = targetLike(d, toDir, like, t); !ok(e)) return e;
  if (a.dir.drive != t.dir.drive) return DosError::NotSameDevice;
  Leaf b;
  b.dir = t.dir;
  b.listing = std::move(t.listing);  // b alone holds it, and lets go of it for the rename
  b.index = t.index;
  if (replace && b.slot()) {
    std::string dst = d.hostPath(b.dir) + "/" + t.host;
    std::string src = d.hostPath(a.dir) + "/" + std::string(a.host());
    if (DosError e = checkReplaceable(dst, src); !ok(e)) return e;
  }
  DosError e = d.renameHost(a, b, t.host, replace);
  if (ok(e)) d.noteNamed(hostChild(d.hostPath(t.dir), t.host));
  return e;
}

DosError Dos::makeDirNamed(std::string_view toDir, std::string_view like, DosText& made) {
  Impl& d = *impl_;
  NamedTarget t;
  if (DosError e = targetLike(d, toDir, like, t); !ok(e)) return e;
  if (t.index >= 0) {
    made = t.listing->names[std::size_t(t.index)].shortName.str();
    return DosError::FileExists;
  }
  std::string dir = d.hostPath(t.dir);
  // Private until the copy or move that makes it gives it its own mode; in
  // the directory the listing was checked in, when it was by the kernel's
  // watch.
  int in = t.listing->dirFd();
  if ((in >= 0 ? mkdirat(in, t.host.c_str(), 0700) : mkdir(hostChild(dir, t.host).c_str(), 0700)) != 0)
    return errnoToDos(errno);
  t.listing.reset();  // so the cached listing can take the name in place
  auto listing = d.listings.added(dir, t.host, DT_DIR);
  d.noteNamed(hostChild(dir, t.host));
  // The listing that took the name gives its DOS name; one read again
  // (the new name moved an alias) is asked as any look-up asks.
  long i = listing ? listing->findHost(t.host) : -1;
  if (i < 0) return namedIn(toDir, like, made);
  made = listing->names[std::size_t(i)].shortName.str();
  return DosError::Ok;
}

DosError Dos::createNamed(std::string_view toDir, std::string_view like, std::uint16_t& handle,
                          DosText& made) {
  Impl& d = *impl_;
  NamedTarget t;
  if (DosError e = targetLike(d, toDir, like, t); !ok(e)) return e;
  return createTarget(d, t, handle, made);
}

namespace {

// The entry of toDir for a new one named after the file open as likeHandle
// (a copy's source, whose name is not looked up again): its host name
// and DOS long name as it was opened.
DosError targetOfHandle(Dos::Impl& d, std::string_view toDir, std::uint16_t likeHandle, NamedTarget& t) {
  OpenFile* like = d.file(likeHandle);
  if (!like || like->longName.empty() || like->unnamed) return DosError::InvalidHandle;
  std::size_t cut = like->hostPath.rfind('/');
  std::string_view host = std::string_view(like->hostPath).substr(cut + 1);
  return targetNamed(d, toDir, host, like->longName, like->hostPath.substr(0, std::max<std::size_t>(cut, 1)),
                     t);
}

}  // namespace

DosError Dos::createNamed(std::string_view toDir, std::uint16_t likeHandle, std::uint16_t& handle,
                          DosText& made) {
  Impl& d = *impl_;
  NamedTarget& t = d.newPlace;
  DosError e = targetOfHandle(d, toDir, likeHandle, t);
  if (ok(e)) e = createTarget(d, t, handle, made);
  t.listing.reset();
  return e;
}

DosError Dos::createUnnamed(std::string_view dir, std::uint16_t& handle) {
  return createUnnamed(dir, std::uint16_t(-1), handle);
}

DosError Dos::createUnnamed(std::string_view dir, std::uint16_t from, std::uint16_t& handle) {
  Impl& d = *impl_;
  Location loc;
  std::shared_ptr<const Listing> listing;
  if (DosError e = d.resolveDir(dir, loc, nullptr, &listing); !ok(e)) return e;
  mode_t mode = 0600;
  if (const OpenFile* in = from == std::uint16_t(-1) ? nullptr : d.file(from);
      in && in->modeAtOpen && (in->modeAtOpen & 07000) == 0 && in->uidAtOpen == d.user &&
      in->gidAtOpen == d.group)
    mode = in->modeAtOpen & 0777;
  const std::string& host = d.hostPath(loc);
  // In the directory the kernel's watch holds, when it does: no walk of the path.
  if (!listing) listing = d.listings.current(host);
  int at = listing ? listing->dirFd() : -1;
  std::shared_ptr<const DirWatch::Path> watched = at >= 0 ? listing->watched : nullptr;
  listing.reset();
  constexpr int kFlags = O_TMPFILE | O_RDWR | O_CLOEXEC;
  unique_fd fd(at >= 0 ? ::openat(at, ".", kFlags, mode) : ::open(host.c_str(), kFlags, mode));
  if (!fd) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT)
      return DosError::InvalidFunction;
    return errnoToDos(errno);
  }
  if (DosError e = d.newHandle(std::move(fd), host, {}, handle); !ok(e)) return e;
  OpenFile* f = d.file(handle);
  f->madeHere = true;
  f->unnamed = true;
  // What the kernel made of it (the umask, a default access list): known
  // only by looking, which costs less than changing it. Both stay while
  // the directory does, so the look is made once for a mode asked in one
  // directory the watch holds. (An access list changed meanwhile can only
  // take bits away: the mode is never more open than the source's.)
  if (mode == 0600) return DosError::Ok;
  Impl::MadeMode& learnt = d.madeMode;
  if (watched && learnt.asked == mode && learnt.dir.lock() == watched && watched->holds()) {
    f->modeMade = learnt.made, f->dev = learnt.dev;
    return DosError::Ok;
  }
  struct stat st {};
  if (fstat(f->fd.get(), &st) != 0) return DosError::Ok;
  f->modeMade = st.st_mode & 07777, f->dev = st.st_dev;
  if (watched) learnt = {watched, mode, f->modeMade, f->dev};
  return DosError::Ok;
}

namespace {

// The unnamed file f takes the name t stands for.
DosError nameAt(Dos::Impl& d, OpenFile* f, NamedTarget& t) {
  if (t.index >= 0) return DosError::FileExists;
  const std::string& dir = d.hostPath(t.dir);
  std::string at = hostChild(dir, t.host);
  // In the directory the listing was checked in, when it was by the
  // kernel's watch; the file by its descriptor (as root), else by the
  // name /proc gives it.
  int in = t.listing->dirFd();
  int toFd = in >= 0 ? in : AT_FDCWD;
  const char* toName = in >= 0 ? t.host.c_str() : at.c_str();
  bool byDescriptor = d.user == 0;
  int r = byDescriptor ? linkat(f->fd.get(), "", toFd, toName, AT_EMPTY_PATH) : -1;
  if (r != 0 && (!byDescriptor || errno != EEXIST)) {
    std::string self = "/proc/self/fd/" + std::to_string(f->fd.get());
    r = linkat(AT_FDCWD, self.c_str(), toFd, toName, AT_SYMLINK_FOLLOW);
  }
  if (r != 0) return errno == EEXIST ? DosError::FileExists : errnoToDos(errno);
  t.listing.reset();  // so the cached listing can take the name in place
  d.listings.added(dir, t.host, DT_REG);
  d.noteNamed(at);
  f->hostPath = std::move(at);
  f->unnamed = false;
  return DosError::Ok;
}

}  // namespace

DosError Dos::nameUnnamed(std::uint16_t handle, std::string_view toDir, std::string_view like) {
  Impl& d = *impl_;
  OpenFile* f = d.file(handle);
  if (!f || !f->unnamed) return DosError::InvalidHandle;
  NamedTarget t;
  if (DosError e = targetLike(d, toDir, like, t); !ok(e)) return e;
  return nameAt(d, f, t);
}

DosError Dos::nameUnnamed(std::uint16_t handle, std::string_view toDir, std::uint16_t likeHandle) {
  Impl& d = *impl_;
  OpenFile* f = d.file(handle);
  if (!f || !f->unnamed) return DosError::InvalidHandle;
  NamedTarget& t = d.newPlace;
  DosError e = targetOfHandle(d, toDir, likeHandle, t);
  if (ok(e)) e = nameAt(d, f, t);
  t.listing.reset();
  return e;
}

namespace {

DosError nameOfTarget(const NamedTarget& t, DosText& name) {
  if (t.index < 0) return DosError::FileNotFound;
  name = t.listing->names[std::size_t(t.index)].shortName.str();
  return DosError::Ok;
}

}  // namespace

DosError Dos::hostNameOf(std::string_view path, std::string& host) {
  Leaf leaf;
  if (DosError e = impl_->resolveExisting(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef) return DosError::FileNotFound;
  host.assign(leaf.host());
  return DosError::Ok;
}

DosError Dos::nameNow(std::string_view dir, std::string_view host, DosText& name) {
  Location loc;
  std::shared_ptr<const Listing> listing;
  if (DosError e = listingOfDir(*impl_, dir, loc, listing); !ok(e)) return e;
  long i = listing->findHost(host);
  if (i < 0) return DosError::FileNotFound;
  name = listing->names[std::size_t(i)].shortName.str();
  return DosError::Ok;
}

DosError Dos::namedIn(std::string_view toDir, std::string_view like, DosText& name) {
  NamedTarget t;
  if (DosError e = targetLike(*impl_, toDir, like, t); !ok(e)) return e;
  return nameOfTarget(t, name);
}

DosError Dos::namedIn(std::string_view toDir, std::uint16_t likeHandle, DosText& name) {
  NamedTarget& t = impl_->newPlace;
  DosError e = targetOfHandle(*impl_, toDir, likeHandle, t);
  if (ok(e)) e = nameOfTarget(t, name);
  t.listing.reset();
  return e;
}

}  // namespace kd
