#include "machine/dos/resolved_dirs.h"

#include <algorithm>

#include "machine/dos/host_paths.h"

namespace kd::dos_detail {

namespace {

bool sameParts(const std::vector<std::string>& kept, const std::vector<std::string>& parts,
               std::size_t count) {
  return kept.size() == count && std::equal(kept.begin(), kept.end(), parts.begin());
}

}  // namespace

bool ResolvedDirs::recall(std::uint8_t drive, const std::string& root, const std::vector<std::string>& parts,
                          std::size_t count, std::vector<std::string>& host, std::string& hostDir,
                          DirStamp& stamp) {
  for (Entry& e : entries_) {
    if (e.drive != drive || e.root != root || !sameParts(e.parts, parts, count)) continue;
    if (!stampOf(e.hostDir, stamp) || stamp.dev != e.stamp.dev || stamp.ino != e.stamp.ino) {
      e.parts.clear();  // walked again, and remembered again when it still fits
      return false;
    }
    host = e.host;
    hostDir = e.hostDir;
    return true;
  }
  return false;
}

void ResolvedDirs::remember(std::uint8_t drive, const std::string& root,
                            const std::vector<std::string>& parts, std::size_t count,
                            const std::vector<std::string>& host) {
  Entry e{drive,
          root,
          std::vector<std::string>(parts.begin(), parts.begin() + long(count)),
          host,
          hostBelow(root, host),
          {}};
  if (!stampOf(e.hostDir, e.stamp)) return;
  if (entries_.size() < kKept) return entries_.push_back(std::move(e));
  entries_[next_] = std::move(e);
  next_ = (next_ + 1) % kKept;
}

}  // namespace kd::dos_detail
