/*
 * Keeps finished walks in a table of at most eight entries and gives them back while their
 * directory is still the same one. remember stores a walk with a watch and a stamp; recall trusts
 * the watch while it holds and otherwise compares device and inode after a new stat. named looks
 * an entry up by its DOS text alone.
 */
#include "machine/dos/resolved_dirs.h"

#include <algorithm>

#include "machine/dos/host_paths.h"

namespace kd::dos_detail {

namespace {

bool sameParts(const std::vector<std::string>& kept, const std::vector<std::string>& parts,
               std::size_t count) {
  // The size test comes first, so equal reads just the first count parts; count must not exceed
  // parts.size().
  return kept.size() == count && std::equal(kept.begin(), kept.end(), parts.begin());
}

}  // namespace

bool ResolvedDirs::recall(std::uint8_t drive, const std::string& root, const std::vector<std::string>& parts,
                          std::size_t count, std::vector<std::string>& host, std::string& hostDir,
                          std::optional<DirStamp>& stamp, std::string_view text) {
  for (Entry& e : entries_) {
    if (e.drive != drive || e.root != root || !sameParts(e.parts, parts, count)) continue;
    stamp.reset();
    if (!e.watched || !e.watched->holds()) {
      e.watched = watch_.watch(e.hostDir);  // before the stat, so nothing after it goes unseen
      DirStamp now;
      if (!stampOf(e.hostDir, now) || now.dev != e.stamp.dev || now.ino != e.stamp.ino) {
        e.parts.clear(), e.text.clear();  // walked again, and remembered again when it still fits
        return false;
      }
      stamp = now;
    }
    host = e.host;
    hostDir = e.hostDir;
    if (!text.empty()) e.text = text;
    return true;
  }
  return false;
}

void ResolvedDirs::remember(std::uint8_t drive, const std::string& root,
                            const std::vector<std::string>& parts, std::size_t count,
                            const std::vector<std::string>& host, std::string_view text) {
  Entry e{drive,
          root,
          std::vector<std::string>(parts.begin(), parts.begin() + long(count)),
          host,
          hostBelow(root, host),
          {},
          nullptr,
          std::string(text)};
  e.watched = watch_.watch(e.hostDir);
  // Without a stamp recall would have no device and inode to compare, so the walk is not kept.
  if (!stampOf(e.hostDir, e.stamp)) return;
  if (entries_.size() < kKept) return entries_.push_back(std::move(e));
  // The oldest entry goes first: the ninth walk kept replaces entry 0, the tenth entry 1.
  entries_[next_] = std::move(e);
  next_ = (next_ + 1) % kKept;
}

const ResolvedDirs::Entry* ResolvedDirs::named(std::string_view text) const {
  for (const Entry& e : entries_)
    if (!e.text.empty() && e.text == text) return &e;
  return nullptr;
}

}  // namespace kd::dos_detail
