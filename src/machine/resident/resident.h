// The filer's side of the companion: find the state file named in
// ZORVA_RESIDENT, check its signature, and map the block shared, so every
// field written is in the companion's file at once.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "base/unique_fd.h"
#include "machine/resident/handover.h"

namespace kd {

// After the block, a host trailer the machine owns: the host directory the
// filer ended in (NUL-terminated), for the companion's --cd-file; then the
// drives the machine gave to directories too deep for DOS, as "Z=/host"
// strings each ended by a NUL, so a window on such a drive survives a
// restart of the filer.
constexpr std::size_t kExitDirectoryBytes = 4096;
constexpr std::size_t kDriveListBytes = 16384;
constexpr std::size_t kTrailerBytes = kExitDirectoryBytes + kDriveListBytes;
constexpr std::size_t kStateFileWithTrailerBytes = kStateFileBytes + kTrailerBytes;

class Resident {
 public:
  Resident() = default;
  ~Resident();
  Resident(const Resident&) = delete;
  Resident& operator=(const Resident&) = delete;

  // False when the companion is missing: no variable, no file, a short or
  // foreign file, a wrong signature. Already attached: true at once.
  bool attach();
  bool attachFile(const std::string& path);
  bool attachDescriptor(int fd);  // fd stays the caller's
  bool attached() const { return block_ != nullptr; }
  std::uint8_t* block() { return block_; }  // kStateBlockBytes bytes
  HandOver& handOver() { return *reinterpret_cast<HandOver*>(block_); }
  const std::string& path() const { return path_; }

  // The trailer (false when the file is an old one without it).
  bool recordExitDirectory(std::string_view hostPath);
  std::string exitDirectory() const;
  // The drives given to deep directories (false when they do not fit or
  // the file has no trailer; then they are not kept).
  bool recordDrives(const std::map<char, std::string>& drives);
  std::map<char, std::string> drives() const;

  // The file (and its private directory, when not empty) go with this object.
  void removeWhenDetached(std::string directory);
  void detach();

 private:
  void* mapping_ = nullptr;
  std::size_t mappedBytes_ = 0;
  std::uint8_t* block_ = nullptr;
  std::string path_;
  bool removeFile_ = false;
  std::string removeDirectory_;
};

// The companion's side: create a fresh state file (signature, then the block
// with pendingCommand "*ZORVA*", then an empty trailer), mode 0600, at a
// private path; never over an existing file.
bool createStateFile(const std::string& path);
// The same state in a memory file no path reaches and no one can shrink,
// handed down to the filer as a descriptor: its descriptor (close on exec),
// or none where the host has no sealed memory files.
unique_fd createStateMemory();

}  // namespace kd
