#include "machine/resident/resident.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/unique_fd.h"

namespace kd {

Resident::~Resident() { detach(); }

bool Resident::attach() {
  if (attached()) return true;
  const char* path = std::getenv(kResidentVariable);
  return path && *path && attachFile(path);
}

namespace {

// Opens a regular file of at least the block's size whose first 8 bytes are
// the signature; none otherwise. O_NONBLOCK keeps a fifo from hanging us.
unique_fd openStateFile(const std::string& path, std::size_t& size) {
  unique_fd fd(open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return fd;
  struct stat st;
  char signature[kSignatureBytes];
  bool good = fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
              std::size_t(st.st_size) >= kStateFileBytes &&
              pread(fd.get(), signature, sizeof signature, 0) == ssize_t(sizeof signature) &&
              std::memcmp(signature, kSignature, sizeof signature) == 0;
  if (!good) return unique_fd();
  size = std::size_t(st.st_size) >= kStateFileWithTrailerBytes ? kStateFileWithTrailerBytes
                                                               : kStateFileBytes;
  return fd;
}

}  // namespace

bool Resident::attachFile(const std::string& path) {
  detach();
  std::size_t size = 0;
  unique_fd fd = openStateFile(path, size);
  if (!fd) return false;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) return false;
  mapping_ = p;
  mappedBytes_ = size;
  block_ = static_cast<std::uint8_t*>(p) + kSignatureBytes;
  path_ = path;
  return true;
}

bool Resident::recordExitDirectory(std::string_view hostPath) {
  if (!attached() || mappedBytes_ < kStateFileWithTrailerBytes) return false;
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
    if (entry.size() > 2 && entry[1] == '=' && entry[0] >= 'A' && entry[0] <= 'Z')
      out[entry[0]] = std::string(entry.substr(2));
    at += n + 1;
  }
  return out;
}

void Resident::removeWhenDetached(std::string directory) {
  removeFile_ = true;
  removeDirectory_ = std::move(directory);
}

void Resident::detach() {
  if (mapping_) munmap(mapping_, mappedBytes_);
  if (removeFile_) unlink(path_.c_str());
  if (!removeDirectory_.empty()) rmdir(removeDirectory_.c_str());
  mapping_ = nullptr;
  block_ = nullptr;
  mappedBytes_ = 0;
  path_.clear();
  removeFile_ = false;
  removeDirectory_.clear();
}

bool createStateFile(const std::string& path) {
  unique_fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return false;
  std::vector<char> bytes(kStateFileWithTrailerBytes, 0);
  std::memcpy(bytes.data(), kSignature, kSignatureBytes);
  std::memcpy(bytes.data() + kSignatureBytes, kSignature, kSignatureBytes);  // PendingCommand
  bool written = write(fd.get(), bytes.data(), bytes.size()) == ssize_t(bytes.size());
  bool closed = fd.reset() == 0;
  if (!written || !closed) unlink(path.c_str());
  return written && closed;
}

}  // namespace kd
