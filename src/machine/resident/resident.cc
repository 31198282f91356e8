/*
 * Maps a state file shared into this process, gives access to the block behind its signature, and
 * keeps the exit directory and the drive list in the trailer. The environment's path goes through
 * attachFile to attachDescriptor, which maps only what passes the signature and size check. The
 * mapped length then tells the trailer methods whether there is a trailer. The functions at the
 * end create files that pass that check.
 */
#include "machine/resident/resident.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/unique_fd.h"

namespace kd {

Resident::~Resident() { detach(); }

namespace {

// The companion hands its memory file down as a descriptor named
// "/dev/fd/N"; the filer's own children need not have it.
void keepDescriptorFromChildren(std::string_view path) {
  constexpr std::string_view prefix = "/dev/fd/";
  if (!path.starts_with(prefix) || path.size() == prefix.size()) return;
  int fd = 0;
  for (char c : path.substr(prefix.size())) {
    // Testing before the multiplication keeps fd at 1000009 or less, so it cannot overflow.
    if (c < '0' || c > '9' || fd > 100000) return;
    fd = fd * 10 + (c - '0');
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

bool Resident::attach() {
  if (attached()) return true;
  const char* path = std::getenv(kResidentVariable);
  if (!path || !*path) return false;
  keepDescriptorFromChildren(path);
  return attachFile(path);
}

namespace {

// The bytes to map of a regular file of at least the block's size whose
// first 8 bytes are the signature; 0 for any other file.
std::size_t stateFileSize(int fd) {
  struct stat st;
  char signature[kSignatureBytes];
  bool good = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) >= kStateFileBytes &&
              pread(fd, signature, sizeof signature, 0) == ssize_t(sizeof signature) &&
              std::memcmp(signature, kSignature, sizeof signature) == 0;
  if (!good) return 0;
  // The sizes are 4732 and 25212 bytes: a file of 10000 is mapped as one without a trailer, and
  // bytes past 25212 are never mapped.
  return std::size_t(st.st_size) >= kStateFileWithTrailerBytes ? kStateFileWithTrailerBytes : kStateFileBytes;
}

}  // namespace

bool Resident::attachFile(const std::string& path) {
  detach();
  // O_NONBLOCK keeps a fifo from hanging us.
  unique_fd fd(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return false;
  bool attached = attachDescriptor(fd.get());
  // Set only now, because the detach inside attachDescriptor clears path_.
  if (attached) path_ = path;
  return attached;
}

bool Resident::attachDescriptor(int fd) {
  detach();
  std::size_t size = stateFileSize(fd);
  if (size == 0) return false;
  // The mapping stays valid after the descriptor is closed, so attachFile need not keep its own.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return false;
  mapping_ = p;
  mappedBytes_ = size;
  block_ = static_cast<std::uint8_t*>(p) + kSignatureBytes;
  return true;
}

bool Resident::recordExitDirectory(std::string_view hostPath) {
  if (!attached() || mappedBytes_ < kStateFileWithTrailerBytes) return false;
  // At most 4095 bytes fit, which leaves a NUL at the end; a NUL inside would cut the path short
  // when read back. A refusal leaves the earlier record as it was.
  if (hostPath.size() >= kExitDirectoryBytes || hostPath.find('\0') != hostPath.npos) return false;
  char* trailer = static_cast<char*>(mapping_) + kStateFileBytes;
  std::memset(trailer, 0, kExitDirectoryBytes);
  std::memcpy(trailer, hostPath.data(), hostPath.size());
  return true;
}

std::string Resident::exitDirectory() const {
  if (!attached() || mappedBytes_ < kStateFileWithTrailerBytes) return {};
  const char* trailer = static_cast<const char*>(mapping_) + kStateFileBytes;
  return std::string(trailer, strnlen(trailer, kExitDirectoryBytes));
}

bool Resident::recordDrives(const std::map<char, std::string>& drives) {
  if (!attached() || mappedBytes_ < kStateFileWithTrailerBytes) return false;
  std::string list;
  for (const auto& [letter, host] : drives) {
    if (host.find('\0') != host.npos) return false;
    list += letter;
    list += '=';
    list += host;
    list += '\0';
  }
  // Strictly less, so that a zero byte follows the last entry, where drives() stops. "Z=/a" takes
  // 5 bytes with its NUL. An empty map clears the list.
  if (list.size() >= kDriveListBytes) return false;
  char* area = static_cast<char*>(mapping_) + kStateFileBytes + kExitDirectoryBytes;
  std::memset(area, 0, kDriveListBytes);
  std::memcpy(area, list.data(), list.size());
  return true;
}

std::map<char, std::string> Resident::drives() const {
  std::map<char, std::string> out;
  if (!attached() || mappedBytes_ < kStateFileWithTrailerBytes) return out;
  const char* area = static_cast<const char*>(mapping_) + kStateFileBytes + kExitDirectoryBytes;
  std::size_t at = 0;
  while (at < kDriveListBytes && area[at]) {
    std::size_t n = strnlen(area + at, kDriveListBytes - at);
    std::string_view entry(area + at, n);
    // Entries without a capital letter, "=" and at least one character of path are skipped; for a
    // repeated letter the last one counts.
    if (entry.size() > 2 && entry[1] == '=' && entry[0] >= 'A' && entry[0] <= 'Z')
      out[entry[0]] = std::string(entry.substr(2));
    // "Z=/a" has n = 4, so the next entry starts 5 further on. An entry with no NUL before the
    // area's end takes the index past it, which ends the loop.
    at += n + 1;
  }
  return out;
}

// Call it after attachFile has succeeded: attaching detaches first, which carries out and clears
// an earlier request.
void Resident::removeWhenDetached(std::string directory) {
  removeFile_ = true;
  removeDirectory_ = std::move(directory);
}

void Resident::detach() {
  if (mapping_) munmap(mapping_, mappedBytes_);
  if (removeFile_) unlink(path_.c_str());
  // After the unlink, since rmdir removes only an empty directory.
  if (!removeDirectory_.empty()) rmdir(removeDirectory_.c_str());
  mapping_ = nullptr;
  block_ = nullptr;
  mappedBytes_ = 0;
  path_.clear();
  removeFile_ = false;
  removeDirectory_.clear();
}

namespace {

bool writeFreshState(int fd) {
  std::vector<char> bytes(kStateFileWithTrailerBytes, 0);
  std::memcpy(bytes.data(), kSignature, kSignatureBytes);
  // The signature's leading 7 also serves as the string's length byte, so the same 8 bytes make a
  // valid pendingCommand.
  std::memcpy(bytes.data() + kSignatureBytes, kSignature, kSignatureBytes);  // pendingCommand
  return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

}  // namespace

bool createStateFile(const std::string& path) {
  unique_fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return false;
  bool written = writeFreshState(fd.get());
  bool closed = fd.reset() == 0;
  // O_EXCL means this call made the file, so removing a half-written one cannot delete somebody
  // else's.
  if (!written || !closed) unlink(path.c_str());
  return written && closed;
}

// Sealed against shrinking: a mapping of it can never fault. Its zeros are
// the memory file's own (a size set, no page written): only the two
// signatures are written.
unique_fd createStateMemory() {
  unique_fd fd(memfd_create("zorva-state", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  auto fresh = [](int f) {
    char both[2 * kSignatureBytes];
    std::memcpy(both, kSignature, kSignatureBytes);
    std::memcpy(both + kSignatureBytes, kSignature, kSignatureBytes);  // pendingCommand
    return ftruncate(f, off_t(kStateFileWithTrailerBytes)) == 0 &&
           pwrite(f, both, sizeof both, 0) == ssize_t(sizeof both);
  };
  // Sealing comes last, because F_SEAL_GROW would make the ftruncate fail. Writing is not sealed,
  // so the block can still be mapped writable.
  if (!fd || !fresh(fd.get()) || fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
    return unique_fd();
  return fd;
}

}  // namespace kd
