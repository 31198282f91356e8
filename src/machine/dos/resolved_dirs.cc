/*
 * Keeps a small table of finished directory walks, so that a path walked before gives its host
 * directory without a look at each component. A walk is filed under its drive, root and leading
 * components, and is given back only once the way to it is checked. One that fails the check is
 * forgotten, and the caller walks again and files the result. Lookup by DOS text skips the check.
 */
#include "machine/dos/resolved_dirs.h"

#include <algorithm>

#include "machine/dos/host_paths.h"

namespace kd::dos_detail {

namespace {

bool sameParts(const std::vector<std::string>& kept, const std::vector<std::string>& parts,
               std::size_t count) {
  // The sizes are compared first, so the comparison reads no more than count elements of parts.
  return kept.size() == count && std::equal(kept.begin(), kept.end(), parts.begin());
}

}  // namespace

bool ResolvedDirs::Entry::stepsHold() const {
  for (const Step& s : steps)
    if (s.node->names != s.names || s.node->moved != s.moved) return false;
  return true;
}

const ResolvedDirs::Entry* ResolvedDirs::recall(std::uint8_t drive, const std::string& root,
                                                const std::vector<std::string>& parts, std::size_t count,
                                                std::optional<DirStamp>& stamp, std::string_view text) {
  for (Entry& e : entries_) {
    if (e.drive != drive || e.root != root || !sameParts(e.parts, parts, count)) continue;
    stamp.reset();
    bool holds = e.watched && e.watched->holds();
    if (!e.steps.empty() && (!holds || !e.stepsHold())) {
      e.parts.clear(), e.text.clear();  // walked again, and remembered again
      return nullptr;
    }
    // Only a walk without steps gets here with its watch lost: it is watched anew and kept if
    // device and inode are unchanged.
    if (!holds) {
      e.watched = watch_.watch(e.hostDir);  // before the stat, so nothing after it goes unseen
      DirStamp now;
      if (!stampOf(e.hostDir, now) || now.dev != e.stamp.dev || now.ino != e.stamp.ino) {
        e.parts.clear(), e.text.clear();  // walked again, and remembered again when it still fits
        return nullptr;
      }
      stamp = now;
    }
    if (!text.empty()) e.text = text;
    return &e;
  }
  return nullptr;
}

void ResolvedDirs::remember(std::uint8_t drive, const std::string& root,
                            const std::vector<std::string>& parts, std::size_t count, Entry walked,
                            std::string_view text) {
  Entry e = std::move(walked);
  e.drive = drive;
  e.root = root;
  e.parts.assign(parts.begin(), parts.begin() + long(count));
  e.hostDir = hostBelow(root, e.host);
  e.text = text;
  e.watched = watch_.watch(e.hostDir);
  // Names another entry can take are trusted only by the kernel's watch,
  // which needs no stamp.
  if (!e.steps.empty() ? !e.watched : !stampOf(e.hostDir, e.stamp)) return;
  // With kKept at 8, the ninth walk replaces slot 0 and the tenth slot 1. Either way, pointers
  // given out earlier may no longer hold.
  if (entries_.size() < kKept) return entries_.push_back(std::move(e));
  entries_[next_] = std::move(e);
  next_ = (next_ + 1) % kKept;
}

const ResolvedDirs::Entry* ResolvedDirs::named(std::string_view text) const {
  // Entries forgotten or remembered without a text have an empty one, which must not match.
  for (const Entry& e : entries_)
    if (!e.text.empty() && e.text == text) return &e;
  return nullptr;
}

}  // namespace kd::dos_detail
