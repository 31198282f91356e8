// The directories that walks through paths found last, by names no other
// entry of their parents can take from them: a later walk down the same
// names needs one stat of the directory at the end, not one per component.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/dir_watch.h"
#include "machine/dos/listing.h"

namespace kd::dos_detail {

class ResolvedDirs {
 public:
  // The host names that the components parts[0..count) from the root of a
  // drive led to, when a walk found them and the host directory they name
  // is still the same one (the kernel's watch of the way holds, or the
  // same device and inode); stamp is its stamp now when one was taken,
  // hostDir its host path.
  // text: the DOS text that named the directory, when a later call may
  // find the walk by it (empty: none).
  explicit ResolvedDirs(DirWatch& watch) : watch_(watch) {}
  bool recall(std::uint8_t drive, const std::string& root, const std::vector<std::string>& parts,
              std::size_t count, std::vector<std::string>& host, std::string& hostDir,
              std::optional<DirStamp>& stamp, std::string_view text = {});
  void remember(std::uint8_t drive, const std::string& root, const std::vector<std::string>& parts,
                std::size_t count, const std::vector<std::string>& host, std::string_view text = {});

  struct Entry {
    std::uint8_t drive = 0;
    std::string root;
    std::vector<std::string> parts, host;
    std::string hostDir;  // the host path they make
    DirStamp stamp;       // its device and inode are the ones compared
    std::shared_ptr<const DirWatch::Path> watched;
    std::string text;  // the DOS text that named it last, if any
  };
  // The walk the DOS text named last, unchecked: a copy names the same two
  // directories again and again, and the caller checks the listing the
  // walk led to. Null when none.
  const Entry* named(std::string_view text) const;

 private:
  DirWatch& watch_;
  static constexpr std::size_t kKept = 8;  // a copy walks a source and a destination, a few calls each
  std::vector<Entry> entries_;
  std::size_t next_ = 0;  // the entry to replace
};

}  // namespace kd::dos_detail
