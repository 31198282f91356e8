// DOS attributes over the host: read-only is the owner's missing write bit;
// hidden, system and archive live in user.DOSATTRIB as Samba keeps them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "machine/dos/dos_impl.h"
#include "machine/dos/host_paths.h"

namespace kd {

using namespace dos_detail;

namespace {

constexpr const char* kXattr = "user.DOSATTRIB";
// Read-only and directory are left out: those two come from the host mode, whatever a stored
// record says.
constexpr std::uint8_t kStoredBits = attr::Hidden | attr::System | attr::Archive;
constexpr std::uint32_t kValidAttrib = 0x1;  // XATTR_DOSINFO_ATTRIB

// Reads four bytes, lowest first. The index is not checked, so the caller must make sure that at +
// 4 lies within the blob.
std::uint32_t le32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
  return v;
}

void put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

std::size_t align(std::size_t at, std::size_t to) { return (at + to - 1) / to * to; }

bool isLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

namespace dos_detail {

// Samba writes a hex text ("0x20") and, after its terminating zero, the
// NDR-encoded info with a version; very old Samba wrote the text alone.
bool parseDosAttrib(std::string_view blob, std::uint8_t& attrs) {
  std::size_t nul = blob.find('\0');
  std::string hex(blob.substr(0, nul));
  if (hex.size() < 3 || hex[0] != '0' || (hex[1] != 'x' && hex[1] != 'X')) return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(hex.c_str() + 2, &end, 16);
  if (end == hex.c_str() + 2) return false;
  if (nul != std::string_view::npos) {
    // Offsets are aligned from the start of the blob. After "0x20" and its zero, at is 6, version
    // and union level fill 6 to 9, and info is 12. A record that is too short or of another
    // version leaves the value of the hex text standing.
    std::size_t at = align(nul + 1, 2);
    if (at + 4 <= blob.size()) {
      unsigned version =
          static_cast<unsigned char>(blob[at]) | (static_cast<unsigned char>(blob[at + 1]) << 8);
      std::size_t info = align(at + 4, 4);
      if (version == 1 && info + 4 <= blob.size()) {
        value = le32(blob, info);
      } else if (version >= 3 && version <= 5 && info + 8 <= blob.size() &&
                 (le32(blob, info) & kValidAttrib)) {
        // Versions 3 to 5 put the flags of the valid fields first, so the attributes come four
        // bytes later than in version 1.
        value = le32(blob, info + 4);
      }
    }
  }
  attrs = std::uint8_t(value & 0xFF);
  return true;
}

// Version 3 of Samba's record, with only the attribute marked valid.
std::string buildDosAttrib(std::uint8_t attrs) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%x", unsigned(attrs));
  std::string out(hex);
  out += '\0';
  // The padding must match the alignment parseDosAttrib applies. For 0x6 the text and its zero
  // take 4 bytes, the flags land at 8, the attributes at 12, and the record is 52 bytes long.
  out.resize(align(out.size(), 2), '\0');
  put(out, 3, 2);  // version
  put(out, 3, 2);  // union level
  out.resize(align(out.size(), 4), '\0');
  put(out, kValidAttrib, 4);
  put(out, attrs, 4);
  put(out, 0, 4);  // ea_size
  put(out, 0, 8);  // size
  put(out, 0, 8);  // alloc_size
  put(out, 0, 8);  // create_time
  put(out, 0, 8);  // change_time
  return out;
}

}  // namespace dos_detail

// getxattrat(2) and listxattrat(2), where the kernel has them: no path walk
// for each entry of a listing. Older kernels answer ENOSYS and the path
// form is used.
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
static ssize_t getxattrAt(int dirFd, const char* name, char* buffer, std::size_t size) {
  struct {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
  } args{reinterpret_cast<std::uintptr_t>(buffer), std::uint32_t(size), 0};
  return syscall(464, dirFd, name, 0, kXattr, &args, sizeof args);
}

static ssize_t listxattrAt(int dirFd, const char* name, char* list, std::size_t size) {
  return syscall(465, dirFd, name, 0, list, size);
}
#else
static ssize_t getxattrAt(int, const char*, char*, std::size_t) {
  errno = ENOSYS;
  return -1;
}

static ssize_t listxattrAt(int, const char*, char*, std::size_t) {
  errno = ENOSYS;
  return -1;
}
#endif

// Whether a list of zero-terminated attribute names holds ours.
static bool listHolds(const char* list, std::size_t size) {
  std::string_view names(list, size);
  // The terminating zero is part of the match, so a longer name that only begins with ours does
  // not count.
  std::string_view ours(kXattr, std::strlen(kXattr) + 1);
  for (std::size_t at = 0; at < names.size();) {
    std::size_t end = names.find('\0', at);
    if (end == std::string_view::npos) return false;
    if (names.substr(at, end + 1 - at) == ours) return true;
    at = end + 1;
  }
  return false;
}

// Most files carry no attribute of ours, and the kernel lists a file's
// attribute names faster than it says that one is missing: the list comes
// first, the value only when the list names it. A list that does not fit
// or cannot be had leaves the answer to the value call.
ssize_t Dos::Impl::readAttrib(int dirFd, const std::string& name, const std::string& dir, char* buffer,
                              std::size_t size) {
  if (!options.extendedAttributes) return -1;
  if (dirFd >= 0 && !noListxattrAt) {
    char list[512];
    ssize_t n = listxattrAt(dirFd, name.c_str(), list, sizeof list);
    if (n >= 0 && !listHolds(list, std::size_t(n))) {
      // Gives the same result as a value call that finds no attribute.
      errno = ENODATA;
      return -1;
    }
    // ENOSYS is remembered so that later entries skip the call. Another failure, such as ERANGE
    // for a list over 512 bytes, goes on to the value call for this entry alone.
    if (n < 0 && errno == ENOSYS) noListxattrAt = true;
  }
  if (dirFd >= 0 && !noGetxattrAt) {
    ssize_t n = getxattrAt(dirFd, name.c_str(), buffer, size);
    if (n >= 0 || errno != ENOSYS) return n;
    noGetxattrAt = true;
  }
  std::string path = hostChild(dir, name);
  return getxattr(path.c_str(), kXattr, buffer, size);
}

std::uint8_t Dos::Impl::attributesOf(const std::string& path, const struct stat& st,
                                     std::string_view hostName) {
  char buffer[256];
  ssize_t n = options.extendedAttributes ? getxattr(path.c_str(), kXattr, buffer, sizeof buffer) : -1;
  return attributesFrom(st, hostName, buffer, n);
}

// Combines the host mode with the stored record; n <= 0 means there is none. A record that parses
// replaces the defaults below it, so a dotted file with 0 stored is neither hidden nor archive.
// Bits outside kStoredBits are dropped: 0x27 stored on a writable file gives 0x26.
std::uint8_t Dos::Impl::attributesFrom(const struct stat& st, std::string_view hostName, const char* buffer,
                                       ssize_t n) {
  std::uint8_t a = 0;
  if (!(st.st_mode & S_IWUSR)) a |= attr::ReadOnly;
  if (S_ISDIR(st.st_mode)) a |= attr::Directory;
  bool special = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
  if (special) a |= attr::System;
  std::uint8_t stored = 0;
  if (n > 0 && parseDosAttrib(std::string_view(buffer, std::size_t(n)), stored))
    return std::uint8_t(a | (stored & kStoredBits));
  bool dotName = hostName.size() > 1 && hostName[0] == '.' && hostName != "..";
  if (dotName) a |= attr::Hidden;
  if (S_ISREG(st.st_mode)) a |= attr::Archive;
  return a;
}

std::uint8_t Dos::Impl::withStoredBits(std::uint8_t unread, const char* blob, ssize_t n) {
  std::uint8_t stored = 0;
  if (n <= 0 || !parseDosAttrib(std::string_view(blob, std::size_t(n)), stored)) return unread;
  // What the mode gives stays; the name's hidden dot and the plain file's
  // archive bit give way to what is stored, as in attributesFrom.
  constexpr std::uint8_t kByMode = attr::ReadOnly | attr::Directory | attr::System;
  return std::uint8_t((unread & kByMode) | (stored & kStoredBits));
}

DosError Dos::Impl::storeAttributes(const std::string& path, const struct stat& st, std::string_view hostName,
                                    std::uint8_t attrs) {
  if (attrs & (attr::Volume | 0xC0)) return DosError::AccessDenied;
  return storeAttributes(path, st, attributesOf(path, st, hostName), attrs);
}

DosError Dos::Impl::storeAttributes(const std::string& path, const struct stat& st, std::uint8_t now,
                                    std::uint8_t attrs, int fd) {
  if (attrs & (attr::Volume | 0xC0)) return DosError::AccessDenied;
  // The read-only bit is a mode bit: it is set whatever the stored bits
  // do, so a file system without extended attributes keeps it too.
  if ((now & attr::ReadOnly) != (attrs & attr::ReadOnly)) {
    mode_t mode = st.st_mode & 07777;
    mode = (attrs & attr::ReadOnly) ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
    if ((fd >= 0 ? fchmod(fd, mode) : chmod(path.c_str(), mode)) != 0) return failed(errno);
  }
  if ((now & kStoredBits) != (attrs & kStoredBits)) {
    if (!options.extendedAttributes) return failed(ENOTSUP, DosError::AccessDenied);
    std::uint8_t kept = std::uint8_t((attrs & (kStoredBits | attr::ReadOnly)) | (now & attr::Directory));
    std::string blob = buildDosAttrib(kept);
    int r = fd >= 0 ? fsetxattr(fd, kXattr, blob.data(), blob.size(), 0)
                    : setxattr(path.c_str(), kXattr, blob.data(), blob.size(), 0);
    if (r != 0) return failed(errno, DosError::AccessDenied);
  }
  return DosError::Ok;
}

// Acts only on a file whose record lacks the archive bit. Without a record attributesFrom already
// reports a regular file as archive, so there is nothing to write. The other stored bits are kept,
// and a failed fsetxattr is ignored.
void Dos::Impl::markArchived(int fd) {
  if (!options.extendedAttributes) return;
  char buffer[256];
  ssize_t n = fgetxattr(fd, kXattr, buffer, sizeof buffer);
  std::uint8_t stored = 0;
  if (n <= 0 || !parseDosAttrib(std::string_view(buffer, std::size_t(n)), stored) || (stored & attr::Archive))
    return;
  std::string blob = buildDosAttrib(std::uint8_t(stored | attr::Archive));
  fsetxattr(fd, kXattr, blob.data(), blob.size(), 0);
}

DosError Dos::getAttributes(std::string_view path, std::uint8_t& attrs) {
  Leaf leaf;
  if (DosError e = impl_->resolveExisting(path, leaf); !ok(e)) return e;
  std::string host = impl_->hostPath(leaf.dir);
  // Without a slot there is no entry name: host stays the directory itself, and the empty name
  // cannot count as dotted.
  std::string name = leaf.slot() ? std::string(leaf.host()) : std::string();
  if (!name.empty()) host = hostChild(host, name);
  struct stat st {};
  // lstat answers for a link whose target is gone. It is neither file nor directory, so
  // attributesFrom reports it as System.
  if (stat(host.c_str(), &st) != 0 && lstat(host.c_str(), &st) != 0) return errnoToDos(errno);
  attrs = impl_->attributesOf(host, st, name);
  return DosError::Ok;
}

DosError Dos::setAttributes(std::string_view path, std::uint8_t attrs) {
  impl_->failedWith = 0;
  return impl_->noted(changeAttributes(path, attrs));
}

DosError Dos::changeAttributes(std::string_view path, std::uint8_t attrs) {
  Leaf leaf;
  if (DosError e = impl_->resolveExisting(path, leaf); !ok(e)) return e;
  if (leaf.isDirRef) return impl_->failed(EISDIR, DosError::AccessDenied);
  std::string host = impl_->hostPath(leaf.dir) + "/" + std::string(leaf.host());
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) {
    int err = errno;
    return isLink(host) ? impl_->failed(err, DosError::AccessDenied) : impl_->failed(err);
  }
  if (!S_ISDIR(st.st_mode) && (attrs & attr::Directory))
    return impl_->failed(ENOTDIR, DosError::AccessDenied);
  return impl_->storeAttributes(host, st, leaf.host(), attrs);
}

}  // namespace kd
