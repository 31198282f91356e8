// What happens to the directories the machine keeps listings of, told by
// the kernel as it happens (inotify): a listing or a walk checked this way
// needs no stat of its directory. Every name added to or taken from a
// watched directory counts, the machine's own changes too: a listing that
// takes in one of those itself expects its count to move by one, and any
// other count means another program was there. Where the kernel cannot
// tell (no inotify, a file system it does not see every change of, a
// symbolic link on the way, the event queue overflowed) the callers check
// by the directory's stamp as before.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/unique_fd.h"

namespace kd::dos_detail {

class DirWatch {
 public:
  // One watched host directory: counts of what happened to it.
  struct Node {
    std::uint64_t moved = 0;  // renamed, removed or unmounted itself
    // A name added to it or taken from it. Only directories listed are
    // asked for these: those on the way to them only tell when they move,
    // so that a busy /tmp above sends nothing.
    std::uint64_t names = 0;
    // Of those, the names the machine removed itself (counted as it
    // removes them, before the kernel tells).
    std::uint64_t removedHere = 0;
    // An entry's data or attributes changed (its size, its time): counted
    // only for the directories followed.
    std::uint64_t contents = 0;
    // The file system it is on, once a path to it was opened (0: not
    // known): a new directory below it on the same one is seen as well.
    dev_t dev = 0;
  };

  // A directory as it was when its path was opened, after its watches
  // were in place: a change after that moves its times or shows in them.
  struct Opened {
    dev_t dev = 0;
    ino_t ino = 0;
    std::int64_t mtime = 0, ctime = 0;  // nanoseconds
  };

  // A host directory and every directory on the way to it from "/", as
  // they were when it was watched.
  class Path {
   public:
    // Nothing on the way was renamed or removed since (a directory put in
    // the place of one is only there once that one went): the host path
    // still leads to the same directory. Takes in the queued events.
    bool holds() const;
    // The count of names added and taken away in the directory itself.
    std::uint64_t names() const { return dir_->names; }
    std::uint64_t namesRemovedHere() const { return dir_->removedHere; }
    void nameRemovedHere() const { ++dir_->removedHere; }
    // The counts of the directory itself: a walk through it keeps them to
    // tell later that no name came or went since.
    std::shared_ptr<const Node> dir() const { return dir_; }
    // Names and contents together, for a directory followed.
    std::uint64_t changes() const { return dir_->names + dir_->contents; }
    // The directory, opened when it was watched (-1: it could not be): while
    // the path holds, a name opened in it is the name at the host path.
    int dirFd() const { return fd_.get(); }
    // The open directory is still linked, looked at now: a search through
    // it instead of its host path reads the directory the path names.
    bool linkedNow() const;
    // The open directory, at its first name, for its names to be read
    // through (-1: it may not be read, and is held for its path alone).
    int namesFd() const;
    // The directory's state when the path was opened, given once: the
    // stamp of the first listing read through the path, with no look.
    bool takeOpened(Opened& out) const;

   private:
    friend class DirWatch;
    bool stillLinked() const;
    struct Step {
      std::shared_ptr<Node> node;
      std::uint64_t movedAt;
    };
    DirWatch* watch_ = nullptr;
    std::vector<Step> steps_;  // "/" first, the directory itself last
    std::shared_ptr<Node> dir_;
    std::uint64_t overflowsAt_ = 0;
    unique_fd fd_;
    std::size_t length_ = 0;    // of the host directory's path
    std::uint32_t events_ = 0;  // what the directory itself is watched for
    bool held_ = true;          // the steps taken from a path above had not moved
    // When the open directory was last found still linked: another
    // program's removal of it shows in the watch only once it is closed.
    mutable std::int64_t linkedAt_ = 0;
    // The count of the queue's reads when it was last looked at so (none
    // yet: never that count).
    mutable std::uint64_t lookedAtRead_ = UINT64_MAX;
    mutable std::optional<Opened> opened_;
    bool readable_ = false;        // fd_ may be read (else it holds the path alone)
    mutable bool listed_ = false;  // its names were read through fd_, which is to be rewound
  };

  // inherited: an inotify instance another program keeps open (-1: none).
  explicit DirWatch(int inherited = -1);
  ~DirWatch();  // takes its watches away: an inherited instance outlives it
  DirWatch(const DirWatch&) = delete;
  DirWatch& operator=(const DirWatch&) = delete;
  // The path of a host directory, watched from now on; null when the kernel
  // cannot watch all of it. Taken before the directory is read or checked,
  // so that no change after the check goes unseen.
  std::shared_ptr<const Path> watch(const std::string& hostDir);
  // As watch, and the kernel also tells of writes and changed attributes
  // of the directory's entries: what a window that follows the disk shows.
  std::shared_ptr<const Path> follow(const std::string& hostDir);
  // Takes in the events the kernel has queued.
  void poll();
  // The machine removed hostDir itself. While a descriptor of it is open
  // the kernel tells of the removal only once that closes, so every path
  // through it stops holding now: a directory made later in its place is
  // watched and read as the new one it is.
  void removedHere(const std::string& hostDir);

  // While one lives, the queue is read once, and again only after a change
  // made here or once a millisecond has passed: the paths that one look-up
  // checks in a row are as current as the first check, and each check
  // would otherwise read the (mostly empty) queue again.
  class OneLook {
   public:
    explicit OneLook(DirWatch& w) : w_(w) { w_.beginLook(); }
    ~OneLook() { w_.endLook(); }
    OneLook(const OneLook&) = delete;
    OneLook& operator=(const OneLook&) = delete;

   private:
    DirWatch& w_;
  };
  void beginLook() {
    if (lookDepth_++ == 0) lookPolled_ = false;
  }
  void endLook() { --lookDepth_; }
  // The machine changed a watched directory itself: the event the change
  // brings is taken in at the next check, within a look too, so that a
  // listing that took the change in finds its count where it expects it.
  void changedHere() { lookPolled_ = false; }

 private:
  std::shared_ptr<const Path> watchFor(const std::string& hostDir, std::uint32_t events);
  void readQueue();
  // sameAs: the file system of the directory above (0: not known); a
  // new watch below it is checked once the directory's own is known
  // (unchecked: its watch descriptor, else -1).
  std::shared_ptr<Node> nodeFor(const std::string& path, std::uint32_t events, dev_t sameAs, int& unchecked);
  // The directory opened for path, looked at; false when the watch of a
  // new one is to be given up (another file system).
  bool opened(Path& path, const std::string& hostDir, dev_t sameAs, int unchecked);
  // The longest path given out before that leads to hostDir or a
  // directory above it and still holds; null when none.
  std::shared_ptr<const Path> heldAbove(const std::string& hostDir);
  std::shared_ptr<const Path> watchBelow(const std::string& hostDir, const std::shared_ptr<const Path>& above,
                                         std::uint32_t events);
  void take(int wd, std::uint32_t mask);
  std::shared_ptr<const Path> refuse(const std::string& hostDir);
  unique_fd fd_;
  std::unordered_map<int, std::shared_ptr<Node>> nodes_;
  std::uint64_t overflows_ = 0;
  static constexpr std::size_t kRefusedKept = 256;
  std::unordered_set<std::string> refused_;
  // The paths given out, by host directory: a directory below one that
  // still holds is watched from there down, one watch for each new
  // directory of a tree being copied, not one for each directory on the
  // way from "/".
  std::unordered_map<std::string, std::weak_ptr<const Path>> given_;
  std::size_t givenAtPrune_ = 0;
  std::uint64_t queueReads_ = 0;  // each read of the queue counts
  int lookDepth_ = 0;
  bool lookPolled_ = false;
  std::int64_t lookReadAt_ = 0;  // when a look last read the queue (monotonic, ns)
};

}  // namespace kd::dos_detail
