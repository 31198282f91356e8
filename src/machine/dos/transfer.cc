// What a file copy needs beyond the handle calls: a block moved from one
// handle to another by the fastest host call, the times carried over, the
// same-file test and links made as links.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#include <utility>

#include "machine/dos/dos_impl.h"
#include "machine/dos/host_paths.h"
#include "machine/dos/unfinished_file.h"

namespace kd {

using namespace dos_detail;

namespace {

// Errors after which copy_file_range will not work between these two files
// but a plain read and write will.
bool kernelCopyRefused(int err) {
  return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF ||
         err == EPERM || err == ETXTBSY;
}

// A sparse source copied by the kernel from its start: a hole where the
// copy stands is skipped on both sides, so the destination gets a hole
// too (and its size at a hole at the end); otherwise the block is cut at
// the next hole. True when the step was a hole (moved is its length).
bool skipHole(OpenFile& in, OpenFile& out, std::size_t& count, std::size_t& moved) {
  const off_t at = off_t(in.kernelCopied);
  int fd = in.fd.get();
  off_t data = lseek(fd, at, SEEK_DATA);
  if (data < 0 && errno != ENXIO) return false;  // no hole is known here: the block goes whole
  if (data < 0) data = off_t(in.sizeAtOpen);     // the rest is a hole
  if (data > at) {
    if (lseek(fd, data, SEEK_SET) < 0 || lseek(out.fd.get(), data, SEEK_SET) < 0) return false;
    if (data >= off_t(in.sizeAtOpen)) {
      if (ftruncate(out.fd.get(), data) != 0) return false;
      in.kernelCopyEnded = true;
    }
    moved = std::size_t(data - at);
    in.kernelCopied = data;
    return true;
  }
  off_t hole = lseek(fd, at, SEEK_HOLE);
  if (hole > at && std::size_t(hole - at) < count) count = std::size_t(hole - at);
  lseek(fd, at, SEEK_SET);
  return false;
}

// A new file as large as this gets the room of its source at once where
// the file system then writes it faster: ext4 otherwise finds room for
// each block as it is written (a fifth of a large copy's time). The size
// it shows is still what was written; a failure as before (no room is no
// failure yet: the copy finds out as it writes).
constexpr std::int64_t kRoomFrom = std::int64_t(8) << 20;
constexpr long kExt4 = 0xEF53;

void makeRoom(OpenFile& in, OpenFile& out) {
  out.roomMade = true;
  struct statfs fs {};
  if (fstatfs(out.fd.get(), &fs) != 0 || fs.f_type != kExt4) return;
  (void)!fallocate(out.fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(in.sizeAtOpen));
}

// A block moved by the kernel as the in-kernel copy does, by call (the
// copy itself or sendfile): n is what the call gave.
void movedInKernel(OpenFile& in, OpenFile& out, ssize_t n, std::size_t count, std::size_t& moved) {
  moved = std::size_t(n);
  if (n > 0) out.written = true;
  in.kernelCopied += n;
  // Short, and the size it had when opened is copied: that is the
  // end, without one more call to find nothing after it.
  if (std::size_t(n) < count && in.sizeAtOpen >= 0 && in.kernelCopied >= in.sizeAtOpen)
    in.kernelCopyEnded = true;
}

}  // namespace

DosError Dos::copyBlock(std::uint16_t from, std::uint16_t to, void* buffer, std::size_t bufferSize,
                        std::size_t count, std::size_t& moved) {
  moved = 0;
  OpenFile* in = impl_->file(from);
  OpenFile* out = impl_->file(to);
  if (!in || !out) return DosError::InvalidHandle;
  if (in->aheadTo) {  // made ahead: the bytes are there already
    if (in->aheadTo != to) return DosError::InvalidHandle;
    in->aheadTo = 0;
    moved = std::exchange(in->movedAhead, 0);
    in->kernelCopied = std::int64_t(moved);
    in->kernelCopyEnded = true;
    if (moved > 0) out->written = true;
    return DosError::Ok;
  }
  if (in->kernelCopyEnded) return DosError::Ok;
  Impl& d = *impl_;
  // Between two file systems the kernel refused to copy between just now,
  // sendfile goes first.
  if (!in->plainCopy && in->dev && in->dev == d.refusedFrom && out->dev && out->dev == d.refusedTo)
    in->plainCopy = true;
  if (!in->sendRefused && in->sparse && in->sizeAtOpen >= 0 && skipHole(*in, *out, count, moved))
    return DosError::Ok;
  if (out->madeHere && !out->roomMade && in->kernelCopied == 0 && !in->sparse && in->sizeAtOpen >= kRoomFrom)
    makeRoom(*in, *out);
  while (!in->plainCopy) {
    ssize_t n = copy_file_range(in->fd.get(), nullptr, out->fd.get(), nullptr, count, 0);
    if (n >= 0) return movedInKernel(*in, *out, n, count, moved), DosError::Ok;
    if (errno == EINTR) continue;
    if (!kernelCopyRefused(errno)) return errnoToDos(errno, DosError::GeneralFailure);
    in->plainCopy = true;
    if (errno == EXDEV && in->dev && out->dev) d.refusedFrom = in->dev, d.refusedTo = out->dev;
  }
  // sendfile moves the data in the kernel from one file system to another.
  while (!in->sendRefused) {
    ssize_t n = sendfile(out->fd.get(), in->fd.get(), nullptr, count);
    if (n >= 0) return movedInKernel(*in, *out, n, count, moved), DosError::Ok;
    if (errno == EINTR) continue;
    if (!kernelCopyRefused(errno)) return errnoToDos(errno, DosError::GeneralFailure);
    in->sendRefused = true;
  }
  if (DosError e = read(from, buffer, std::min(count, bufferSize), moved); !ok(e)) return e;
  if (moved == 0) return DosError::Ok;
  std::size_t wrote = 0;
  if (DosError e = write(to, buffer, moved, wrote); !ok(e)) return e;
  return wrote == moved ? DosError::Ok : DosError::GeneralFailure;
}

namespace {

// The owner (as root; the group alone otherwise, where the user may give
// it) and the permission bits of st, through fd or at path (relative to
// the directory at). A file whose owner could not be kept loses its
// set-id bits, as cp -p does.
// A new entry is the user's and the user's group's already: no change of
// owner is asked for then.
// mode gets the bits given.
int keepOwnerAndMode(int fd, const char* path, const struct stat& st, const Dos::Impl& d, mode_t& mode,
                     int at = AT_FDCWD) {
  bool owned = true;
  if (st.st_uid != d.user || st.st_gid != d.group) {
    uid_t uid = d.user == 0 ? st.st_uid : uid_t(-1);
    owned = (path ? fchownat(at, path, uid, st.st_gid, 0) : fchown(fd, uid, st.st_gid)) == 0;
  }
  mode = st.st_mode & 07777;
  if (!owned || (d.user != 0 && st.st_uid != d.user)) mode &= ~mode_t(S_ISUID | S_ISGID);
  return path ? fchmodat(at, path, mode, 0) : fchmod(fd, mode);
}

// An entry a look-up found, as the directory its listing's watch holds
// open and its host name there (at AT_FDCWD: the host path, as for any
// other entry).
struct EntryAt {
  Leaf leaf;  // holds the listing, and so the directory, while in use
  int at = AT_FDCWD;
  std::string name;
};

DosError entryAt(Dos& dos, Dos::Impl& d, std::string_view path, EntryAt& e) {
  if (DosError err = d.resolveLeaf(path, e.leaf); !ok(err)) return err;
  if (!e.leaf.isDirRef && e.leaf.slot() && e.leaf.listing->dirFd() >= 0) {
    e.at = e.leaf.listing->dirFd();
    e.name.assign(e.leaf.host());
    return DosError::Ok;
  }
  e.leaf.restart();
  return dos.dosToHost(path, e.name);
}

}  // namespace

DosError Dos::copyFileMode(std::uint16_t from, std::uint16_t to) {
  OpenFile* in = impl_->file(from);
  OpenFile* out = impl_->file(to);
  if (!in || !out) return DosError::InvalidHandle;
  struct stat st {};
  if (in->modeAtOpen) {
    st.st_mode = in->modeAtOpen, st.st_uid = in->uidAtOpen, st.st_gid = in->gidAtOpen;
  } else if (fstat(in->fd.get(), &st) != 0) {
    return errnoToDos(errno);
  }
  // Made already with the mode and the owner it is to have.
  Impl& d = *impl_;
  if (out->modeMade && out->modeMade == (st.st_mode & 07777) && st.st_uid == d.user && st.st_gid == d.group) {
    out->modeNow = out->modeMade;
    return DosError::Ok;
  }
  mode_t given = 0;
  if (keepOwnerAndMode(out->fd.get(), nullptr, st, d, given) != 0) return errnoToDos(errno);
  out->setIdBits = st.st_mode & (S_ISUID | S_ISGID);
  if (out->madeHere) out->modeNow = given;
  return DosError::Ok;
}

namespace {

// The nanoseconds of a work file's access time while the filer writes it;
// its seconds are the writer's process id.
constexpr long kWorkMark = 777'777'777;

}  // namespace

DosError Dos::markWorkFile(std::uint16_t handle) {
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  timespec times[2] = {{time_t(getpid()), kWorkMark}, {0, UTIME_OMIT}};
  setUnfinishedFile(f->hostPath);
  return futimens(f->fd.get(), times) == 0 ? DosError::Ok : errnoToDos(errno);
}

void Dos::workFileEnded() { clearUnfinishedFile(); }

bool Dos::isStaleWorkFile(std::string_view path) {
  std::string host;
  struct stat st {};
  if (!ok(dosToHost(path, host)) || lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_atim.tv_nsec != kWorkMark || st.st_atim.tv_sec <= 0 || st.st_atim.tv_sec > INT32_MAX)
    return false;
  pid_t writer = pid_t(st.st_atim.tv_sec);
  return writer == getpid() || (kill(writer, 0) != 0 && errno == ESRCH);
}

DosError Dos::entryState(std::string_view path, EntryState& out) {
  EntryAt entry;
  if (DosError e = entryAt(*this, *impl_, path, entry); !ok(e)) return e;
  struct stat st {};
  if (fstatat(entry.at, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errnoToDos(errno);
  if (S_ISLNK(st.st_mode)) return DosError::AccessDenied;
  out.mode = st.st_mode;
  out.uid = st.st_uid;
  out.gid = st.st_gid;
  out.accessed[0] = st.st_atim.tv_sec, out.accessed[1] = st.st_atim.tv_nsec;
  out.modified[0] = st.st_mtim.tv_sec, out.modified[1] = st.st_mtim.tv_nsec;
  return DosError::Ok;
}

DosError Dos::giveEntryState(std::string_view path, const EntryState& state) {
  EntryAt entry;
  if (DosError e = entryAt(*this, *impl_, path, entry); !ok(e)) return e;
  struct stat st {};
  st.st_mode = mode_t(state.mode);
  st.st_uid = uid_t(state.uid);
  st.st_gid = gid_t(state.gid);
  mode_t given = 0;
  if (keepOwnerAndMode(-1, entry.name.c_str(), st, *impl_, given, entry.at) != 0) return errnoToDos(errno);
  timespec times[2] = {{time_t(state.accessed[0]), long(state.accessed[1])},
                       {time_t(state.modified[0]), long(state.modified[1])}};
  if (utimensat(entry.at, entry.name.c_str(), times, 0) != 0) return errnoToDos(errno);
  return DosError::Ok;
}

DosError Dos::copyFileTimes(std::uint16_t from, std::uint16_t to) {
  OpenFile* in = impl_->file(from);
  OpenFile* out = impl_->file(to);
  if (!in || !out) return DosError::InvalidHandle;
  if (out->setIdBits) {  // a write may have taken them
    struct stat st {};
    if (fstat(out->fd.get(), &st) == 0 && (st.st_mode & out->setIdBits) != out->setIdBits)
      fchmod(out->fd.get(), (st.st_mode & 07777) | out->setIdBits);
  }
  timespec times[2] = {in->timesAtOpen[0], in->timesAtOpen[1]};
  if (times[1].tv_nsec != UTIME_OMIT && sameInstant(times[0], out->timesGiven[0]) &&
      sameInstant(times[1], out->timesGiven[1]))
    return DosError::Ok;  // given already, when it was made ahead
  if (times[1].tv_nsec == UTIME_OMIT) {
    struct stat st {};
    if (fstat(in->fd.get(), &st) != 0) return errnoToDos(errno);
    times[0] = st.st_atim;
    times[1] = st.st_mtim;
  }
  return futimens(out->fd.get(), times) == 0 ? DosError::Ok : errnoToDos(errno);
}

DosError Dos::setHandleAttributes(std::uint16_t handle, std::uint8_t attrs) {
  OpenFile* f = impl_->file(handle);
  if (!f) return DosError::InvalidHandle;
  struct stat st {};
  // A file made here and given its mode needs no look at what it is.
  if (f->madeHere && f->modeNow)
    st.st_mode = S_IFREG | f->modeNow;
  else if (fstat(f->fd.get(), &st) != 0)
    return errnoToDos(errno);
  if (attrs & attr::Directory) return DosError::AccessDenied;
  std::string name = f->unnamed ? std::string() : f->hostPath.substr(f->hostPath.rfind('/') + 1);
  if (f->written) {  // the archive bit a close would set is given now
    if (!f->madeHere) impl_->markArchived(f->fd.get());
    f->written = false;
  }
  // A file this handle made has nothing stored yet: nothing to read back.
  bool fresh = std::exchange(f->madeHere, false);
  if (fresh)
    return impl_->storeAttributes(f->hostPath, st, impl_->attributesFrom(st, name, nullptr, -1), attrs,
                                  f->unnamed ? f->fd.get() : -1);
  return impl_->storeAttributes(f->hostPath, st, name, attrs);
}

namespace {

// The host's status of two DOS paths, for the questions asked of a pair.
DosError statPair(const Dos& dos, std::string_view a, std::string_view b, struct stat& sa, struct stat& sb) {
  std::string ha, hb;
  if (DosError e = dos.dosToHost(a, ha); !ok(e)) return e;
  if (DosError e = dos.dosToHost(b, hb); !ok(e)) return e;
  if (stat(ha.c_str(), &sa) != 0) return errnoToDos(errno);
  if (stat(hb.c_str(), &sb) != 0) return errnoToDos(errno);
  return DosError::Ok;
}

}  // namespace

DosError Dos::sameFile(std::string_view a, std::string_view b, bool& same) {
  same = false;
  struct stat sa {
  }, sb{};
  if (DosError e = statPair(*this, a, b, sa, sb); !ok(e)) return e;
  same = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return DosError::Ok;
}

DosError Dos::sameFileSystem(std::string_view a, std::string_view b, bool& same) {
  same = false;
  struct stat sa {
  }, sb{};
  if (DosError e = statPair(*this, a, b, sa, sb); !ok(e)) return e;
  same = sa.st_dev == sb.st_dev;
  return DosError::Ok;
}

DosError Dos::copyLink(std::string_view from, std::string_view to) {
  Impl& d = *impl_;
  Leaf a, b;
  if (DosError e = d.resolveExisting(from, a); !ok(e)) return e;
  if (DosError e = d.resolveLeaf(to, b); !ok(e)) return e;
  if (a.isDirRef || b.isDirRef) return DosError::AccessDenied;
  if (b.slot()) return DosError::FileExists;
  std::string src = hostChild(d.hostPath(a.dir), a.host());
  std::string target(4096, '\0');
  ssize_t n = readlink(src.c_str(), target.data(), target.size());
  if (n < 0) return errnoToDos(errno);
  if (std::size_t(n) == target.size()) return DosError::PathTooLong;
  target.resize(std::size_t(n));
  std::string text(b.text), host;
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  if (!isLongName(text, d.cp) || !d.cp.toHost(text, host)) return DosError::PathNotFound;
  std::string dir = d.hostPath(b.dir);
  std::string made = hostChild(dir, host);
  if (symlink(target.c_str(), made.c_str()) != 0) return errnoToDos(errno);
  // The link's own owner (as root) and times, as cp -p keeps them.
  struct stat st {};
  if (lstat(src.c_str(), &st) == 0) {
    if (d.user == 0) (void)!lchown(made.c_str(), st.st_uid, st.st_gid);
    timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, made.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  d.listings.added(dir, host, DT_LNK);
  return DosError::Ok;
}

}  // namespace kd
