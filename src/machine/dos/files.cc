// Handles and names: create, open, read, write, seek, close, file times,
// delete, make and remove directory, rename and the block rename.
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "base/path.h"
#include "machine/dos/dos_impl.h"
#include "machine/dos/host_paths.h"
#include "machine/dos/trash.h"

namespace kd {

using namespace dos_detail;

namespace {

constexpr std::uint16_t kFirstHandle = 5;  // 0-4: the standard devices
// With the first handle at 5, this makes 254 the highest handle given out.
constexpr std::uint16_t kMostHandles = 250;

// Opens a regular file only: a fifo never blocks, and what is not a
// regular file is closed again at once. st: the file opened.
// dirFd: the directory, when the name is opened in it (path: the name).
unique_fd openRegular(const std::string& path, int flags, struct stat& st, mode_t mode = 0,
                      int dirFd = AT_FDCWD) {
  // O_NOCTTY keeps a terminal opened by mistake from becoming the controlling one, and O_CLOEXEC
  // keeps the descriptor out of programs started later.
  unique_fd fd(::openat(dirFd, path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd) return fd;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    fd.reset();
    // Set after the reset, because closing may change errno and the callers turn errno into the
    // DOS error.
    errno = EACCES;
    return fd;
  }
  return fd;  // O_NONBLOCK does nothing to a regular file
}

// Looks at the owner's write bit and not at what the process may do, so a read-only file counts as
// such for any user.
bool writable(const struct stat& st) { return st.st_mode & S_IWUSR; }

}  // namespace

namespace dos_detail {

// Codes without a case give the caller's fallback. EEXIST becomes AccessDenied, so a caller that
// wants FileExists must test errno before coming here, as createFile does.
DosError errnoToDos(int err, DosError fallback) {
  switch (err) {
    case ENOENT: return DosError::FileNotFound;
    case ENOTDIR: return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case EBUSY:
    case EINVAL: return DosError::AccessDenied;
    case EROFS: return DosError::WriteProtected;
    case EMFILE:
    case ENFILE: return DosError::TooManyOpenFiles;
    case EXDEV: return DosError::NotSameDevice;
    case ENAMETOOLONG: return DosError::PathTooLong;
    case ENOSPC:
    case EIO:
    case EDQUOT: return DosError::GeneralFailure;
    default: return fallback;
  }
}

}  // namespace dos_detail

// Puts fd into the lowest free slot and returns its number plus 5: with handles 5, 6 and 7 open,
// closing 6 makes 6 the next one given. The function owns fd from the call on, also when it fails.
// An empty name means that dir already is the full path of the file.
DosError Dos::Impl::newHandle(unique_fd fd, std::string_view dir, std::string_view name,
                              std::uint16_t& handle) {
  std::size_t slot = 0;
  while (slot < files.size() && files[slot].fd) ++slot;
  if (slot == kMostHandles) return DosError::TooManyOpenFiles;
  // file() hands out pointers into this vector, and growing it later would leave them dangling.
  // The test above keeps the size within the reserved room.
  files.reserve(kMostHandles);  // once: no slot moves later
  if (slot == files.size()) files.emplace_back();
  OpenFile& f = files[slot];
  // A slot used before keeps the room of its strings for the next file.
  std::string path = std::move(f.hostPath), longName = std::move(f.longName);
  // Clears what the slot's last file left behind, such as its written flag and opening times; the
  // two strings were moved out first.
  f = OpenFile{};
  f.fd = std::move(fd);
  f.hostPath = std::move(path);
  if (name.empty())
    f.hostPath.assign(dir);
  else
    hostChildInto(f.hostPath, dir, name);
  f.longName = std::move(longName);
  // Only the room is kept. openFound fills in the long name afterwards; a file from createFile has
  // none here.
  f.longName.clear();
  handle = std::uint16_t(kFirstHandle + slot);
  return DosError::Ok;
}

// Returns null for the standard devices, for numbers past the table and for closed handles. The
// pointer stays in place, but after a close the slot may hold another file.
OpenFile* Dos::Impl::file(std::uint16_t handle) {
  // Below 5 this wraps round to a huge number, which is why the handle itself is tested as well.
  std::size_t slot = std::size_t(handle) - kFirstHandle;
  return handle >= kFirstHandle && slot < files.size() && files[slot].fd ? &files[slot] : nullptr;
}

// The host name a plain DOS call gives a new entry: a valid 8.3 name, upper
// case as DOS stores it, never a device.
static bool plainHostName(const CodePage& cp, std::string_view text, std::string& host) {
  // Raised to upper case before the test, so "readme.txt" is accepted and becomes README.TXT.
  std::string up = cp.upper(text);
  return isShortName(up, cp) && !isDeviceName(up) && cp.toHost(up, host);
}

DosError Dos::create(std::string_view path, std::uint8_t attrs, std::uint16_t& handle) {
  return impl_->createFile(path, attrs, false, handle);
}

// Differs from create only when the name exists: create empties that file, this call returns
// FileExists.
DosError Dos::createNew(std::string_view path, std::uint8_t attrs, std::uint16_t& handle) {
  return impl_->createFile(path, attrs, true, handle);
}

DosError Dos::Impl::createFile(std::string_view path, std::uint8_t attrs, bool exclusive,
                               std::uint16_t& handle) {
  Impl& d = *this;
  Leaf leaf;
  if (DosError e = d.resolveLeaf(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef) return DosError::AccessDenied;
  if (!IsDeepForm(path) && !d.fitsDos(leaf.dir)) return DosError::PathTooLong;
  std::string dir = d.hostPath(leaf.dir);
  unique_fd fd;
  std::string host;
  struct stat st {};
  if (leaf.slot() && exclusive) return DosError::FileExists;
  if (leaf.slot()) {
    host = hostChild(dir, leaf.host());
    if (stat(host.c_str(), &st) != 0) return errnoToDos(errno);
    if (!S_ISREG(st.st_mode) || !writable(st)) return DosError::AccessDenied;
    fd = openRegular(host, O_RDWR | O_TRUNC, st);
  } else {
    std::string name;
    if (!plainHostName(d.cp, leaf.text, name)) return DosError::PathNotFound;
    host = hostChild(dir, name);
    fd = openRegular(host, O_RDWR | O_CREAT | O_EXCL, st, 0666);
    if (!fd && errno == EEXIST) return exclusive ? DosError::FileExists : DosError::AccessDenied;
  }
  if (!fd) return errnoToDos(errno);
  if (leaf.slot()) {
    d.listings.forget(dir);
  } else {
    leaf.listing.reset();  // so the cached listing can take the name in place
    d.listings.added(dir, host.substr(host.rfind('/') + 1), DT_REG);
  }
  std::string name = host.substr(host.rfind('/') + 1);
  std::uint8_t wanted = std::uint8_t(attrs & attr::AnyFile) | attr::Archive;
  // A file made new has nothing stored yet: what it has needs no look,
  // and while it keeps the bits a file has without a stored value it
  // still has nothing stored.
  bool made = !leaf.slot(), nothingStored = false;
  if (made) {
    std::uint8_t now = d.attributesFrom(st, name, nullptr, -1);
    nothingStored = ((now ^ wanted) & (attr::Hidden | attr::System | attr::Archive)) == 0;
    d.storeAttributes(host, st, now, wanted);
  } else {
    d.storeAttributes(host, st, name, wanted);
  }
  DosError e = d.newHandle(std::move(fd), host, {}, handle);
  if (ok(e) && nothingStored) d.file(handle)->madeHere = true;
  return e;
}

DosError Dos::open(std::string_view path, std::uint8_t mode, std::uint16_t& handle) {
  Impl& d = *impl_;
  // One Leaf kept in the machine serves every open, so its contents last only until the next call.
  Leaf& leaf = d.openPlace;
  DosError e = d.resolveExisting(path, leaf);
  if (ok(e)) e = d.openFound(leaf, mode, handle);
  // Dropped on success and on failure alike, so no listing stays held between calls.
  leaf.listing.reset();
  return e;
}

DosError Dos::Impl::openFound(const Leaf& leaf, std::uint8_t mode, std::uint16_t& handle) {
  Impl& d = *this;
  if (leaf.isDirRef) return DosError::AccessDenied;
  const std::string& dir = d.hostPath(leaf.dir);
  std::string_view name = leaf.host();
  int access = mode & 3;
  if (access > open_mode::ReadWrite) return DosError::InvalidFunction;
  struct stat st {};
  // A device is never opened, and a read-only file is never opened for
  // writing, not even by root. A plain file to read needs no look first.
  if (access != open_mode::Read || leaf.slot()->type() != DT_REG) {
    if (stat(hostChild(dir, name).c_str(), &st) != 0) return errnoToDos(errno);
    if (!S_ISREG(st.st_mode)) return DosError::AccessDenied;
    if (access != open_mode::Read && !writable(st)) return DosError::AccessDenied;
  }
  int flags = access == open_mode::Read ? O_RDONLY : access == open_mode::Write ? O_WRONLY : O_RDWR;
  int in = leaf.listing->dirFd();
  unique_fd fd = in >= 0 ? openRegular(std::string(name), flags, st, 0, in)
                         : openRegular(hostChild(dir, name), flags, st);
  if (!fd) return errnoToDos(errno);
  if (DosError e = d.newHandle(std::move(fd), dir, name, handle); !ok(e)) return e;
  OpenFile* f = d.file(handle);
  f->sizeAtOpen = st.st_size;
  f->dev = st.st_dev;
  f->modeAtOpen = st.st_mode, f->uidAtOpen = st.st_uid, f->gidAtOpen = st.st_gid;
  f->sparse = std::int64_t(st.st_blocks) * 512 < std::int64_t(st.st_size);
  f->timesAtOpen[0] = st.st_atim;
  f->timesAtOpen[1] = st.st_mtim;
  f->longName = leaf.longName(d.cp);
  return DosError::Ok;
}

DosError Dos::close(std::uint16_t handle) {
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  // Must come before the reset, as it works on the open descriptor.
  if (f->written && !f->madeHere) impl_->markArchived(f->fd.get());
  int r = f->fd.reset();  // the slot is free again
  return r == 0 ? DosError::Ok : errnoToDos(errno, DosError::GeneralFailure);
}

// Loops until count bytes are in or the file ends, so a got below count with Ok means end of file.
// After an error got still tells how much arrived.
DosError Dos::read(std::uint16_t handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  f->movedByHand();
  auto* p = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = ::read(f->fd.get(), p + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errnoToDos(errno, DosError::GeneralFailure);
    if (n == 0) break;
    got += std::size_t(n);
  }
  return DosError::Ok;
}

DosError Dos::write(std::uint16_t handle, const void* buffer, std::size_t count, std::size_t& wrote) {
  wrote = 0;
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  // At position 100 a file of 300 bytes is cut to 100; at a position past the end the file grows
  // to it.
  if (count == 0) {  // as in DOS: a write of nothing cuts the file here
    off_t at = lseek(f->fd.get(), 0, SEEK_CUR);
    return (at >= 0 && ftruncate(f->fd.get(), at) == 0) ? DosError::Ok : errnoToDos(errno);
  }
  f->movedByHand();
  const auto* p = static_cast<const char*>(buffer);
  while (wrote < count) {
    ssize_t n = ::write(f->fd.get(), p + wrote, count - wrote);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errnoToDos(errno, DosError::GeneralFailure);
    wrote += std::size_t(n);
  }
  // close reads this flag to decide whether the file must be marked as archived.
  f->written = true;
  // With verify on, the data is sent to the disk before the call returns.
  if (impl_->verify) fdatasync(f->fd.get());
  return DosError::Ok;
}

// Offsets may be negative, and a place past the end is allowed. On failure position keeps its old
// value.
DosError Dos::seek(std::uint16_t handle, std::int64_t offset, SeekFrom from, std::int64_t& position) {
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  f->movedByHand();
  int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  off_t at = lseek(f->fd.get(), off_t(offset), whence);
  // A place before the start ends here. errnoToDos would turn its EINVAL into AccessDenied.
  if (at < 0) return DosError::InvalidFunction;
  position = at;
  return DosError::Ok;
}

DosError Dos::setFileTime(std::uint16_t handle, std::uint32_t dosTime) {
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  // Only the modification time is set, to a whole second; UTIME_OMIT leaves the access time alone.
  timespec times[2] = {{0, UTIME_OMIT}, {time_t(unpackDosTime(dosTime)), 0}};
  return futimens(f->fd.get(), times) == 0 ? DosError::Ok : errnoToDos(errno);
}

DosError Dos::Impl::failed(int err, DosError as) {
  failedWith = err;
  return as;
}

DosError Dos::Impl::failed(int err) { return failed(err, errnoToDos(err)); }

namespace {

// The host error that says the same as a DOS error that came without one
// (a path that could not be found, a drive not ready).
int hostErrorOf(DosError e) {
  switch (e) {
    case DosError::FileNotFound:
    case DosError::PathNotFound: return ENOENT;
    case DosError::PathTooLong: return ENAMETOOLONG;
    case DosError::WriteProtected: return EROFS;
    case DosError::CurrentDirectory: return EBUSY;
    case DosError::InvalidDrive:
    case DosError::DriveNotReady: return ENODEV;
    default: return EACCES;
  }
}

}  // namespace

DosError Dos::Impl::noted(DosError e) {
  if (ok(e))
    failedWith = 0;
  else if (failedWith == 0)
    failedWith = hostErrorOf(e);
  return e;
}

std::string Dos::failureReason() const { return impl_->failedWith ? std::strerror(impl_->failedWith) : ""; }

DosError Dos::remove(std::string_view path) {
  impl_->failedWith = 0;
  return impl_->noted(removeFile(path, nullptr));
}

DosError Dos::removeFound(std::string_view path, const FindRecord& found) {
  bool plain = !found.link && !(found.attr & (attr::ReadOnly | attr::Directory | attr::Volume));
  impl_->failedWith = 0;
  return impl_->noted(removeFile(path, plain ? &found : nullptr));
}

DosError Dos::removeFile(std::string_view path, const FindRecord* plain) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveExisting(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef) return d.failed(EISDIR, DosError::AccessDenied);
  std::string dir = d.hostPath(leaf.dir);
  std::string name(leaf.host());
  std::string host = hostChild(dir, name);
  if (!plain) {
    struct stat lst {};
    if (lstat(host.c_str(), &lst) != 0) return d.failed(errno);
    // A link goes by itself, whatever it points to (a read-only file, a
    // directory): its own state decides, and a link has no mode of its
    // own. A directory never goes.
    bool linked = S_ISLNK(lst.st_mode);
    if (!linked && S_ISDIR(lst.st_mode)) return d.failed(EISDIR, DosError::AccessDenied);
    if (!linked && !writable(lst)) return d.failed(EACCES, DosError::AccessDenied);
  }
  // In the directory the listing was checked in, when it was by the
  // kernel's watch: the name alone is looked up, not the whole path.
  int in = leaf.listing->dirFd();
  if ((in >= 0 ? unlinkat(in, name.c_str(), 0) : unlink(host.c_str())) != 0)
    return d.failed(errno, errno == EISDIR ? DosError::AccessDenied : errnoToDos(errno));
  leaf.listing.reset();  // held by nobody else, the listing takes the removal in place
  d.listings.removed(dir, name);
  return DosError::Ok;
}

DosError Dos::makeDir(std::string_view path) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveLeaf(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef || leaf.slot()) return DosError::AccessDenied;
  std::string name;
  if (!plainHostName(d.cp, leaf.text, name)) return DosError::PathNotFound;
  Location made = leaf.dir;
  made.add(name, d.cp.upper(leaf.text), std::string(leaf.text));
  if (!IsDeepForm(path) && !d.fitsDos(made)) return DosError::PathTooLong;
  std::string dir = d.hostPath(leaf.dir);
  int in = leaf.listing->dirFd();  // where the listing was checked, as for a removal
  if ((in >= 0 ? mkdirat(in, name.c_str(), 0777) : mkdir(hostChild(dir, name).c_str(), 0777)) != 0)
    return errnoToDos(errno);
  leaf.listing.reset();  // held by nobody else, the listing takes the new name in place
  d.listings.added(dir, name, DT_DIR);
  return DosError::Ok;
}

DosError Dos::removeDir(std::string_view path) {
  impl_->failedWith = 0;
  return impl_->noted(removeDirectory(path));
}

DosError Dos::removeDirectory(std::string_view path) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveExisting(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef)
    return d.failed(EBUSY, leaf.dir.host.empty() ? DosError::AccessDenied : DosError::CurrentDirectory);
  std::string dir = d.hostPath(leaf.dir);
  std::string host = hostChild(dir, leaf.host());
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return d.failed(errno);
  if (!S_ISDIR(st.st_mode)) return d.failed(ENOTDIR, DosError::AccessDenied);
  if (!writable(st)) return d.failed(EACCES, DosError::AccessDenied);
  for (const auto& drive : d.drives)
    if (drive && d.hostPath(std::uint8_t(&drive - &d.drives[0]), drive->cwd) == host)
      return d.failed(EBUSY, DosError::CurrentDirectory);
  int in = leaf.listing->dirFd();
  if ((in >= 0 ? unlinkat(in, std::string(leaf.host()).c_str(), AT_REMOVEDIR) : rmdir(host.c_str())) != 0)
    return d.failed(errno);
  std::string name(leaf.host());
  leaf.listing.reset();  // held by nobody else, the listing takes the removal in place
  d.listings.removed(dir, name);
  d.watches.removedHere(host);
  d.listings.forget(host);
  return DosError::Ok;
}

namespace {

const std::string* hostVariable(const DosOptions& options, std::string_view name) {
  for (const auto& [k, v] : options.environment)
    if (k == name) return &v;
  return nullptr;
}

}  // namespace

DosError Dos::moveToTrash(std::string_view path) {
  Impl& d = *impl_;
  Leaf leaf;
  if (DosError e = d.resolveExisting(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef) return DosError::AccessDenied;
  std::string dir = d.hostPath(leaf.dir);
  std::string host = hostChild(dir, leaf.host());
  // A drive's current directory stays where it is.
  for (const auto& drive : d.drives) {
    if (!drive) continue;
    std::string cwd = d.hostPath(std::uint8_t(&drive - &d.drives[0]), drive->cwd);
    if (cwd == host || cwd.rfind(host + "/", 0) == 0) return DosError::CurrentDirectory;
  }
  const std::string* xdg = hostVariable(d.options, "XDG_DATA_HOME");
  const std::string* home = hostVariable(d.options, "HOME");
  std::string dataHome = trashDataHome(xdg ? *xdg : "", home ? *home : "");
  if (int e = dos_detail::moveToTrash(host, dataHome, std::time(nullptr)); e != 0) return errnoToDos(e);
  d.listings.removed(dir, leaf.host());
  return DosError::Ok;
}

// Renames from's entry to newHost in to's directory. Never replaces another
// entry unless asked to; a change of case only is fine.
DosError Dos::Impl::renameHost(Leaf& from, Leaf& to, std::string_view newHost, bool replace) {
  std::string fromDir = hostPath(from.dir), toDir = hostPath(to.dir);
  std::string fromHost(from.host());
  std::string src = hostChild(fromDir, fromHost), dst = hostChild(toDir, std::string(newHost));
  if (src == dst) return DosError::Ok;
  bool taken = to.slot() != nullptr;
  bool sameEntry = taken && hostChild(toDir, std::string(to.host())) == src;
  if (taken && !sameEntry && !replace) return DosError::AccessDenied;
  // Held by nobody else, the listings take the change in place (a copy
  // puts a work file in place beside thousands of names).
  from.listing.reset();
  to.listing.reset();
  int r = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), replace ? 0 : RENAME_NOREPLACE);
  if (r != 0 && errno == EEXIST && sameEntry) r = ::rename(src.c_str(), dst.c_str());
  if (r != 0 && errno == EINVAL && !replace) {  // no RENAME_NOREPLACE here: check, then rename
    struct stat st {};
    if (lstat(dst.c_str(), &st) == 0 && !sameEntry) return DosError::AccessDenied;
    r = ::rename(src.c_str(), dst.c_str());
  }
  if (r != 0) return errnoToDos(errno);
  if (replace && taken && !sameEntry) {
    // The name replaced stays where it was; only the one moved onto it goes.
    listings.removed(fromDir, fromHost);
    listings.replaced(toDir, newHost);
  } else if (replace || sameEntry) {
    listings.forget(fromDir);
    listings.forget(toDir);
  } else {
    listings.removed(fromDir, fromHost);
    listings.added(toDir, newHost, DT_UNKNOWN);
  }
  return DosError::Ok;
}

DosError Dos::rename(std::string_view from, std::string_view to) {
  Impl& d = *impl_;
  Leaf a, b;
  if (DosError e = d.resolveExisting(from, a); !ok(e)) return e;
  if (DosError e = d.resolveLeaf(to, b); !ok(e)) return e;
  if (a.isDirRef || b.isDirRef) return DosError::AccessDenied;
  if (a.dir.drive != b.dir.drive) return DosError::NotSameDevice;
  if ((!IsDeepForm(from) && !d.fitsDos(a.dir)) || (!IsDeepForm(to) && !d.fitsDos(b.dir)))
    return DosError::PathTooLong;
  std::string name;
  if (!plainHostName(d.cp, b.text, name)) return DosError::AccessDenied;
  return d.renameHost(a, b, name, false);
}

namespace {

// Builds the new name of the block rename: "?" keeps the old character.
std::string blockName(std::string_view oldFields, std::string_view newFields) {
  std::string f(newFields);
  for (std::size_t i = 0; i < 11; ++i)
    if (f[i] == '?') f[i] = oldFields[i];
  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::string base = trim(f.substr(0, 8)), ext = trim(f.substr(8));
  return ext.empty() ? base : base + "." + ext;
}

std::string_view lastComponent(std::string_view s) {
  if (s.size() >= 2 && s[1] == ':') s.remove_prefix(2);
  std::size_t sep = s.find_last_of("\\/");
  return sep == std::string_view::npos ? s : s.substr(sep + 1);
}

}  // namespace

DosError Dos::renameBlock(std::string_view oldPattern, std::string_view newPattern) {
  Impl& d = *impl_;
  Location dir;
  ParsedPath p = d.parse(oldPattern);
  if (DosError e = d.walk(ParsedPath{p.drive, false, {}, false}, 0, dir); !ok(e)) return e;
  std::string hostDir = d.hostPath(dir);
  auto listing = d.listings.get(hostDir);
  if (!listing) return DosError::PathNotFound;
  std::string oldFields = toFields(d.cp.upper(lastComponent(oldPattern)), d.cp);
  std::string newFields = toFields(d.cp.upper(lastComponent(newPattern)), d.cp);
  std::unordered_set<std::string> taken;
  for (const auto& s : listing->names)
    if (!s.gone) taken.insert(s.shortName.str());
  int renamed = 0, failed = 0;
  for (std::size_t i = 0; i < listing->names.size(); ++i) {
    const NameSlot& s = listing->names[i];
    if (s.gone) continue;
    std::string fields = toFields(s.shortName, d.cp);
    if (!matchFields(oldFields, fields, d.cp)) continue;
    struct stat st {};
    std::string host = hostChild(hostDir, listing->host(i));
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (d.attributesOf(host, st, listing->host(i)) & (attr::Hidden | attr::System)) continue;
    std::string name = blockName(fields, newFields), newHost;
    if (name == s.shortName) {
      ++renamed;
      continue;
    }
    if (taken.count(name) || !plainHostName(d.cp, name, newHost) ||
        renameat2(AT_FDCWD, host.c_str(), AT_FDCWD, hostChild(hostDir, newHost).c_str(), RENAME_NOREPLACE) !=
            0) {
      ++failed;
      continue;
    }
    taken.erase(s.shortName.str());
    taken.insert(name);
    ++renamed;
  }
  d.listings.forget(hostDir);
  if (failed) return DosError::AccessDenied;
  if (!renamed) return DosError::FileNotFound;
  return DosError::Ok;
}

}  // namespace kd
