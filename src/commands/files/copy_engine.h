// The copy engine of COPY FILES and MOVE FILES: one item (a file, a
// directory with its tree, or a wildcard pattern) into a destination,
// under the same-name policy, each file through a work file that takes the
// destination's place only when it is complete.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/dos/dos.h"

namespace kd {

class FileOperation;

// A search that can find its next record before the caller is done with
// the one it has.
class Walk {
 public:
  explicit Walk(Dos& dos) : dos_(dos) {}
  DosError first(std::string_view path, std::uint16_t attrs, FindRecord& r) {
    return dos_.findFirst(path, attrs, search_, r);
  }
  DosError next(FindRecord& r) {
    if (!peeked_) return dos_.findNext(search_, r);
    peeked_ = false;
    r = ahead_;
    return aheadError_;
  }
  // The record after current, found now (null at the end). current's
  // host names point into the search, which goes on: they are let go.
  const FindRecord* peek(FindRecord& current) {
    if (!peeked_) {
      current.hostName = current.hostNameText = {};
      aheadError_ = dos_.findNext(search_, ahead_);
      peeked_ = true;
    }
    return ok(aheadError_) ? &ahead_ : nullptr;
  }

 private:
  Dos& dos_;
  FindState search_;
  FindRecord ahead_;
  DosError aheadError_ = DosError::Ok;
  bool peeked_ = false;
};

// The file after the one in hand (r, from sourceDir into destinationDir)
// is copied ahead meanwhile where the walk copies it too.
void AskNextAhead(FileOperation& op, Walk& walk, FindRecord& r, std::string_view sourceDir,
                  std::string_view destinationDir);

// Copies source to destination (a file path, or a directory path). True
// when every file it names went whole: none failed, none skipped by the
// same-name policy, no stop (a move deletes its source only then).
// found: the source's record when the caller's search just gave it (a
// name without wildcards), else it is looked up.
bool CopyItem(FileOperation& op, std::string source, std::string destination,
              const FindRecord* found = nullptr);

// A destination directory: its path (the DOS name it has there), and
// whether this command made it (else it was there already).
struct TargetDirectory {
  std::string path;
  bool created = false;
  EntryState source;  // the mode, owner and times its source had then
  bool sourceKnown = false;
};

// Makes the directory named like source in destDir and reports it; an
// existing directory is used as it is. False when there is no directory
// afterwards. A new one stays private: its mode, owner and times are the
// caller's to give once the directory is filled.
bool MakeTargetDirectory(FileOperation& op, std::string_view destDir, std::string_view source,
                         std::uint8_t attrs, TargetDirectory& made);

// Gives a directory made by MakeTargetDirectory, now filled, the mode,
// owner and times of its source (as cp -p); one that was there already
// gets the read-only bit alone, if the source had it.
void FinishTargetDirectory(Dos& dos, const TargetDirectory& made, std::uint8_t attrs);

// The same-name policy and the transfer of one file; true when the file
// went whole. found: the source's record when the caller's search just
// gave it, else it is looked up.
bool CopyOneFile(FileOperation& op, std::string_view source, std::string_view destination,
                 const FindRecord* found = nullptr);

}  // namespace kd
