// The directories that walks through paths found last: a later walk down
// the same names needs no look at each component's directory. A walk
// down names no other entry of their parents can take from them is kept
// while the way to it holds; one down names another entry could take (a
// lower-case host name, whose DOS name goes to an upper-case twin made
// beside it) also while no name came to or left any directory on the way.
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
  // A directory listed on the way, and its counts then.
  struct Step {
    std::shared_ptr<const DirWatch::Node> node;
    std::uint64_t names = 0, moved = 0;
  };
  struct Entry {
    std::uint8_t drive = 0;
    std::string root;
    std::vector<std::string> parts, host;
    // The DOS names of each when one differs from its host name (apart).
    std::vector<std::string> shortNames, longNames;
    bool apart = false;
    std::string hostDir;  // the host path they make
    DirStamp stamp;       // its device and inode are the ones compared
    std::shared_ptr<const DirWatch::Path> watched;
    std::string text;  // the DOS text that named it last, if any
    // Empty for a walk down names none can take; else every directory on
    // the way, whose names must be as they were.
    std::vector<Step> steps;
    // The steps' names unchanged: the queue read before (the watched
    // path's holds()).
    bool stepsHold() const;
  };

  // The walk that the components parts[0..count) from the root of a drive
  // led to, when a walk found them and the host directory they name is
  // still the same one (the kernel's watch of the way holds, or the same
  // device and inode for names none can take); stamp is its stamp now when
  // one was taken. Null when none.
  // text: the DOS text that named the directory, when a later call may
  // find the walk by it (empty: none).
  explicit ResolvedDirs(DirWatch& watch) : watch_(watch) {}
  const Entry* recall(std::uint8_t drive, const std::string& root, const std::vector<std::string>& parts,
                      std::size_t count, std::optional<DirStamp>& stamp, std::string_view text = {});
  // walked: the walk's host names and DOS names; steps empty for names
  // none can take.
  void remember(std::uint8_t drive, const std::string& root, const std::vector<std::string>& parts,
                std::size_t count, Entry walked, std::string_view text = {});

  // The walk the DOS text named last, unchecked: a copy names the same two
  // directories again and again, and the caller checks the listing the
  // walk led to (and the steps). Null when none.
  const Entry* named(std::string_view text) const;

 private:
  DirWatch& watch_;
  static constexpr std::size_t kKept = 8;  // a copy walks a source and a destination, a few calls each
  std::vector<Entry> entries_;
  std::size_t next_ = 0;  // the entry to replace
};

}  // namespace kd::dos_detail
