#include "machine/dos/dir_watch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "machine/dos/local_file_system.h"

namespace kd::dos_detail {

namespace {

// Names added and taken away, and the directory itself moving. Changes of
// attributes are not asked for: the stamps never counted those of the
// names inside, and every copy would bring one per file.
constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// A followed directory: the data and the attributes (times, modes) of its
// entries too. A file being written counts at each write; the kernel
// folds the writes that queue up unread into one event.
constexpr std::uint32_t kContentEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;
// A watch asked for again only gains events (IN_MASK_ADD), so a directory
// on the way to one listing and listed itself keeps counting names.
constexpr std::uint32_t kSelfEvents =
    IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD;

// An inherited descriptor is used only when it is what it is said to be.
bool isInotify(int fd) {
  char link[64];
  std::string at = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = readlink(at.c_str(), link, sizeof link);
  return n > 0 && std::string_view(link, std::size_t(n)) == "anon_inode:inotify";
}

unique_fd instance(int inherited) {
  if (inherited >= 0 && isInotify(inherited)) {
    // Nothing the filer starts gets it, and a read never waits.
    if (fcntl(inherited, F_SETFD, FD_CLOEXEC) == 0 &&
        fcntl(inherited, F_SETFL, fcntl(inherited, F_GETFL) | O_NONBLOCK) == 0)
      return unique_fd(inherited);
  }
  return unique_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
}

bool seesEveryChange(const std::string& path) {
  struct statfs fs {};
  return statfs(path.c_str(), &fs) == 0 && isLocalFileSystem(fs);
}

}  // namespace

DirWatch::DirWatch(int inherited) : fd_(instance(inherited)) {}

DirWatch::~DirWatch() {
  for (const auto& [wd, node] : nodes_) inotify_rm_watch(fd_.get(), wd);
}

bool DirWatch::Path::holds() const {
  watch_->poll();
  if (watch_->overflows_ != overflowsAt_) return false;
  for (const Step& s : steps_)
    if (s.node->moved != s.movedAt) return false;
  return stillLinked();
}

namespace {

std::int64_t coarseNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t nanosOf(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

}  // namespace

// A look at most every few milliseconds: the kernel tells of a removal of
// a directory held open only when it is closed, and a directory made in
// its place must not be taken for it.
// A look made since the kernel's news was last read (the open itself, in
// the same look-up) is as current as that news.
bool DirWatch::Path::stillLinked() const {
  constexpr std::int64_t kLookEvery = 10'000'000;  // ns
  if (!fd_ || lookedAtRead_ == watch_->queueReads_) return true;
  std::int64_t at = coarseNow();
  if (at - linkedAt_ < kLookEvery) return true;
  struct stat st {};
  if (fstat(fd_.get(), &st) == 0 && st.st_nlink == 0) {
    ++dir_->moved;  // every path through it stops holding
    return false;
  }
  linkedAt_ = at;
  lookedAtRead_ = watch_->queueReads_;
  return true;
}

// Leaves the time of the last look as it was: the next check still looks
// when it is due.
bool DirWatch::Path::linkedNow() const {
  if (fd_ && lookedAtRead_ == watch_->queueReads_) return true;
  struct stat st {};
  if (!fd_ || fstat(fd_.get(), &st) != 0) return false;
  if (st.st_nlink == 0) {
    ++dir_->moved;
    return false;
  }
  lookedAtRead_ = watch_->queueReads_;
  return true;
}

int DirWatch::Path::namesFd() const {
  if (!readable_ || (listed_ && lseek(fd_.get(), 0, SEEK_SET) != 0)) return -1;
  listed_ = true;
  return fd_.get();
}

bool DirWatch::Path::takeOpened(Opened& out) const {
  if (!opened_) return false;
  out = *opened_;
  opened_.reset();
  return true;
}

std::shared_ptr<DirWatch::Node> DirWatch::nodeFor(const std::string& path, std::uint32_t events, dev_t sameAs,
                                                  int& unchecked) {
  // The kernel gives the watch of whatever directory the path leads to
  // now; a symbolic link is refused (it could lead anywhere else later).
  int wd = inotify_add_watch(fd_.get(), path.c_str(), kSelfEvents | events);
  if (wd < 0) return nullptr;
  auto [it, added] = nodes_.try_emplace(wd);
  if (added) {
    if (sameAs != 0) {
      unchecked = wd;
    } else if (!seesEveryChange(path)) {
      inotify_rm_watch(fd_.get(), wd);
      nodes_.erase(it);
      errno = EXDEV;  // not for this kernel to tell
      return nullptr;
    }
    it->second = std::make_shared<Node>();
  }
  return it->second;
}

// One look at the directory just opened tells what its first listing is
// stamped with, and (on the file system of the
// one above, which the kernel sees every change of) that a new watch of
// it is good.
bool DirWatch::opened(Path& path, const std::string& hostDir, dev_t sameAs, int unchecked) {
  struct stat st {};
  bool looked = path.fd_ && fstat(path.fd_.get(), &st) == 0;
  if (unchecked >= 0 && !(looked && st.st_dev == sameAs) && !seesEveryChange(hostDir)) {
    inotify_rm_watch(fd_.get(), unchecked);
    nodes_.erase(unchecked);
    errno = EXDEV;  // not for this kernel to tell
    return false;
  }
  if (looked && st.st_nlink != 0) {
    path.lookedAtRead_ = queueReads_;
    path.opened_ = Opened{st.st_dev, st.st_ino, nanosOf(st.st_mtim), nanosOf(st.st_ctim)};
    path.dir_->dev = st.st_dev;
  }
  return true;
}

std::shared_ptr<const DirWatch::Path> DirWatch::watch(const std::string& hostDir) {
  return watchFor(hostDir, kNameEvents);
}

std::shared_ptr<const DirWatch::Path> DirWatch::follow(const std::string& hostDir) {
  return watchFor(hostDir, kNameEvents | kContentEvents);
}

std::shared_ptr<const DirWatch::Path> DirWatch::heldAbove(const std::string& hostDir) {
  std::string at = hostDir;
  for (;;) {
    auto it = given_.find(at);
    if (it != given_.end()) {
      auto path = it->second.lock();
      if (path && path->holds()) return path;
    }
    std::size_t cut = at.rfind('/');
    if (cut == 0 || cut == std::string::npos) return nullptr;
    at.resize(cut);
  }
}

std::shared_ptr<const DirWatch::Path> DirWatch::watchFor(const std::string& hostDir, std::uint32_t events) {
  if (!fd_ || hostDir.empty() || hostDir[0] != '/' || refused_.count(hostDir)) return nullptr;
  OneLook look(*this);
  auto above = heldAbove(hostDir);
  if (above && hostDir.size() == above->length_) {
    if ((above->events_ & events) == events) return above;
    above = nullptr;  // asked for more: the directory's watch is asked again
  }
  auto path = watchBelow(hostDir, above, events);
  // A directory on the way that moved just now: watched again from "/".
  if (path && !path->held_) path = watchBelow(hostDir, nullptr, events);
  if (!path) return refuse(hostDir);
  if (given_.size() >= 2 * givenAtPrune_ + 64) {
    std::erase_if(given_, [](const auto& kv) { return kv.second.expired(); });
    givenAtPrune_ = given_.size();
  }
  given_[hostDir] = path;
  return path;
}

// The path of hostDir from the one above it (null: from "/"): the steps it
// has are taken as they are, a watch is added for each directory below.
std::shared_ptr<const DirWatch::Path> DirWatch::watchBelow(const std::string& hostDir,
                                                           const std::shared_ptr<const Path>& above,
                                                           std::uint32_t events) {
  auto path = std::make_shared<Path>();
  path->watch_ = this;
  path->length_ = hostDir.size();
  path->events_ = events;
  std::size_t kept = 0, end = 1;
  if (above) {
    path->steps_ = above->steps_;
    kept = path->steps_.size();
    end = std::min(hostDir.find('/', above->length_ + 1), hostDir.size());
  }
  // "/", then each directory down to hostDir itself.
  int unchecked = -1;
  dev_t sameAs = 0;
  for (;;) {
    bool last = end >= hostDir.size();
    if (last && !path->steps_.empty()) sameAs = path->steps_.back().node->dev;
    auto node = nodeFor(hostDir.substr(0, end), last ? events : 0, last ? sameAs : 0, unchecked);
    if (!node) return nullptr;
    path->steps_.push_back({node, 0});
    if (last) {
      path->dir_ = std::move(node);
      break;
    }
    end = std::min(hostDir.find('/', end + 1), hostDir.size());
  }
  // Events queued before the watches were all in place belong to what the
  // caller checks by the stamp next; the steps taken from above must not
  // have moved meanwhile.
  readQueue();
  for (std::size_t i = 0; i < kept; ++i)
    if (path->steps_[i].node->moved != path->steps_[i].movedAt) path->held_ = false;
  for (Path::Step& s : path->steps_) s.movedAt = s.node->moved;
  path->overflowsAt_ = overflows_;
  // Opened to be read where it may be, so that its first listing is read
  // through it; a directory that may not be read is held for its path.
  path->fd_.reset(::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  path->readable_ = bool(path->fd_);
  if (!path->fd_) path->fd_.reset(::open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened(*path, hostDir, sameAs, unchecked)) return nullptr;
  return path;
}

// A directory that cannot be watched (another file system, a symbolic
// link on the way, no watches left) is not tried again at every look; one
// that is not there yet may be later.
std::shared_ptr<const DirWatch::Path> DirWatch::refuse(const std::string& hostDir) {
  if (errno == ENOENT) return nullptr;
  if (refused_.size() >= kRefusedKept) refused_.clear();
  refused_.insert(hostDir);
  return nullptr;
}

void DirWatch::take(int wd, std::uint32_t mask) {
  if (mask & IN_Q_OVERFLOW) {
    ++overflows_;
    return;
  }
  auto it = nodes_.find(wd);
  if (it == nodes_.end()) return;
  Node& node = *it->second;
  if (mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED)) ++node.moved;
  if (mask & IN_IGNORED) {
    nodes_.erase(it);  // the kernel dropped the watch: paths through it no longer hold
    return;
  }
  if (mask & kNameEvents) ++node.names;
  if (mask & kContentEvents) ++node.contents;
}

void DirWatch::removedHere(const std::string& hostDir) {
  auto it = given_.find(hostDir);
  if (it == given_.end()) return;
  if (auto path = it->second.lock()) ++path->dir_->moved;
  given_.erase(it);
}

void DirWatch::poll() {
  // A look that lasts (a walk of a whole tree) takes in what the kernel
  // told at most a millisecond late.
  constexpr std::int64_t kLookLasts = 1'000'000;  // ns
  std::int64_t now = 0;
  if (lookDepth_ > 0) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    now = std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    if (lookPolled_ && now - lookReadAt_ < kLookLasts) return;
  }
  lookPolled_ = lookDepth_ > 0;
  lookReadAt_ = now;
  readQueue();
}

void DirWatch::readQueue() {
  if (!fd_) return;
  ++queueReads_;
  alignas(inotify_event) char buffer[16384];
  constexpr std::size_t kLargest = sizeof(inotify_event) + NAME_MAX + 1;
  for (;;) {
    ssize_t n = read(fd_.get(), buffer, sizeof buffer);
    if (n <= 0) return;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      take(e->wd, e->mask);
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
    if (std::size_t(n) + kLargest <= sizeof buffer) return;  // the queue was emptied
  }
}

}  // namespace kd::dos_detail
