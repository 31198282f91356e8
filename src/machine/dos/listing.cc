#include "machine/dos/listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

namespace kd::dos_detail {

namespace {

constexpr std::size_t kCachedDirectories = 48;
// A directory changed within this time of being read may change again
// without its time stamp moving (coarse file system clocks): read it again.
constexpr std::int64_t kRacyNanos = 1'000'000'000;

std::int64_t nanos(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t nowNanos() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanos(t);
}

}  // namespace

bool stampOf(const std::string& hostPath, DirStamp& out) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  out = {st.st_dev, st.st_ino, nanos(st.st_mtim), nanos(st.st_ctim)};
  return true;
}

long Listing::find(std::string_view component, const CodePage& cp) const {
  std::string up = cp.upper(component);
  // "NAME." is the name without an extension, as in DOS.
  std::string shortKey = up;
  while (shortKey.size() > 1 && shortKey.back() == '.' && shortKey != "..") shortKey.pop_back();
  if (auto it = byShort.find(shortKey); it != byShort.end()) return it->second;
  if (!longIndexBuilt) {
    for (std::uint32_t i = 0; i < names.size(); ++i)
      if (names[i].textOk) byLong[cp.upper(names[i].text)].push_back(i);
    longIndexBuilt = true;
  }
  auto it = byLong.find(up);
  if (it == byLong.end()) return -1;
  for (std::uint32_t i : it->second)
    if (names[i].text == component) return i;
  return it->second.front();
}

long Listing::findHost(std::string_view host) const {
  if (byHost.empty() && !names.empty())
    for (std::uint32_t i = 0; i < names.size(); ++i) byHost.emplace(names[i].host, i);
  auto it = byHost.find(std::string(host));
  return it == byHost.end() ? -1 : long(it->second);
}

std::shared_ptr<Listing> ListingCache::read(const std::string& hostDir, const DirStamp& stamp) {
  DIR* d = opendir(hostDir.c_str());
  if (!d) return nullptr;
  auto listing = std::make_shared<Listing>();
  listing->stamp = stamp;
  listing->racy = nowNanos() - std::max(stamp.mtime, stamp.ctime) < kRacyNanos;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    NameSlot slot;
    slot.host.assign(name);
    slot.textOk = cp_.fromHost(name, slot.text);
    listing->names.push_back(std::move(slot));
    listing->types.push_back(e->d_type);
  }
  closedir(d);
  assignShortNames(listing->names, cp_);
  listing->byShort.reserve(listing->names.size());
  for (std::uint32_t i = 0; i < listing->names.size(); ++i)
    if (!listing->names[i].shortName.empty()) listing->byShort.emplace(listing->names[i].shortName, i);
  ++reads_;
  return listing;
}

std::shared_ptr<const Listing> ListingCache::get(const std::string& hostDir) {
  DirStamp stamp;
  if (!stampOf(hostDir, stamp)) return nullptr;
  auto it = map_.find(hostDir);
  if (it != map_.end() && it->second->stamp == stamp && !it->second->racy) {
    order_.remove(hostDir);
    order_.push_front(hostDir);
    return it->second;
  }
  auto fresh = read(hostDir, stamp);
  if (!fresh) return nullptr;
  if (it == map_.end()) {
    order_.push_front(hostDir);
    if (order_.size() > kCachedDirectories) {
      map_.erase(order_.back());
      order_.pop_back();
    }
  }
  map_[hostDir] = fresh;
  return fresh;
}

void ListingCache::forget(const std::string& hostDir) {
  map_.erase(hostDir);
  order_.remove(hostDir);
}

}  // namespace kd::dos_detail
