#include "machine/dos/listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kd::dos_detail {

namespace {

constexpr std::size_t kCachedDirectories = 48;
// A directory changed within this time of being read may change again
// without its time stamp moving (coarse file system clocks): read it again.
constexpr std::int64_t kRacyNanos = 1'000'000'000;

}  // namespace

std::int64_t nanos(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::int64_t nowNanos() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanos(t);
}

bool settled(std::int64_t changed) { return nowNanos() - changed >= kRacyNanos; }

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
  if (long i = byShort.lookup(shortKey); i >= 0) return i;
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

Listing::StoredAttr* Listing::storedAttr(std::size_t i) const {
  auto& page = storedAttrPages[i / kAttrPage];
  if (!page) page = std::make_unique<StoredAttr[]>(kAttrPage);
  return &page[i % kAttrPage];
}

void Listing::makeStoredAttrs(std::size_t count) const {
  for (std::size_t i = 0; i < count; i += kAttrPage) storedAttr(i);
}

// A plain scan: comparing views costs less than building an index that
// only the walk through a path ever needs.
long Listing::findHost(std::string_view host) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i].host == host) return long(i);
  return -1;
}

namespace {

// Keeps name bytes in large blocks, so the views into them stay put.
class NameStore {
 public:
  explicit NameStore(std::vector<std::unique_ptr<char[]>>& blocks) : blocks_(blocks) {}
  std::string_view keep(std::string_view s) {
    if (s.size() > room_) {
      std::size_t size = std::max<std::size_t>(kBlock, s.size());
      blocks_.push_back(std::make_unique<char[]>(size));
      at_ = blocks_.back().get();
      room_ = size;
    }
    std::memcpy(at_, s.data(), s.size());
    std::string_view kept(at_, s.size());
    at_ += s.size();
    room_ -= s.size();
    return kept;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::vector<std::unique_ptr<char[]>>& blocks_;
  char* at_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace

std::shared_ptr<Listing> ListingCache::read(const std::string& hostDir, const DirStamp& stamp) {
  DIR* d = opendir(hostDir.c_str());
  if (!d) return nullptr;
  auto listing = std::make_shared<Listing>();
  listing->stamp = stamp;
  listing->racy = !settled(std::max(stamp.mtime, stamp.ctime));
  NameStore store(listing->storage);
  std::string text;
  while (dirent* e = readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    NameSlot slot;
    slot.host = store.keep(name);
    slot.textOk = cp_.fromHost(name, text);
    slot.text = text == name ? slot.host : store.keep(text);
    listing->names.push_back(slot);
    listing->types.push_back(e->d_type);
  }
  closedir(d);
  assignShortNames(listing->names, cp_, listing->byShort);
  listing->storedAttrPages.resize((listing->names.size() + Listing::kAttrPage - 1) / Listing::kAttrPage);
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
