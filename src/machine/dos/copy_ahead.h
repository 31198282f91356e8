// The copy of the next new file made ahead on a thread of its own, while
// the machine's caller names the one before: the source opened, a new
// file without a name made beside its destination with the source's mode,
// its data moved by the kernel and its times given. Nothing of it is ever
// named here, so a copy made ahead that is not taken leaves nothing: its
// file goes when it is closed (or when the process ends). The thread
// works on descriptors alone and never touches the machine's state; the
// machine checks that a copy made ahead is the one its own calls would
// have made before it takes it, and otherwise makes that one itself.
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>

#include "base/unique_fd.h"
#include "machine/dos/dir_watch.h"

namespace kd::dos_detail {

struct AheadCopy {
  // Asked: the two directories (held, so their descriptors stay open),
  // the source's host name, and what the thread may make.
  std::shared_ptr<const DirWatch::Path> from, to;
  std::uint64_t fromNames = 0;    // the source directory's count of names when asked
  std::uint64_t fromRemoved = 0;  // and of the names the machine removed there itself
  std::string fromDir, name, toDir;
  std::size_t most = 0;  // a larger source is not copied ahead
  uid_t user = 0;
  gid_t group = 0;
  dev_t refusedFrom = 0, refusedTo = 0;  // the kernel copy refused between these
  // What the kernel made of a new file asked for with `asked` there before
  // (asked 0: not known), so that no look at the new file is needed.
  mode_t asked = 0, madeOfAsked = 0;
  dev_t madeDev = 0;
  // Made, once done: both open, the source's status at its open, the new
  // file's, the bytes moved, and whether the kernel refused its copy
  // between the two file systems (sendfile moved the data then).
  unique_fd in, out;
  struct stat source {
  }, made{};
  std::size_t moved = 0;
  bool looked = false;  // made was looked at (else it holds what was known)
  bool refused = false;
  bool whole = false;  // all of it went; else nothing of it is to be taken
  std::atomic<bool> done{false};
};

class CopyAhead {
 public:
  static constexpr std::size_t kMostWaiting = 2;  // copies asked and not taken

  CopyAhead() = default;
  ~CopyAhead();  // waits for the copy in hand, stops the thread
  CopyAhead(const CopyAhead&) = delete;
  CopyAhead& operator=(const CopyAhead&) = delete;

  // A copy to make after those asked before. At most two wait: an older
  // one nobody took goes.
  void ask(std::unique_ptr<AheadCopy> copy);
  // The copy asked for the source name in fromDir into toDir, once made;
  // null when none was asked (those asked before it go: they were passed
  // over). It still has to be checked, and may not be whole.
  std::unique_ptr<AheadCopy> take(const std::string& fromDir, const std::string& name,
                                  const std::string& toDir);
  bool empty() const { return asked_.empty(); }
  // Every copy asked goes, unnamed.
  void drop();

 private:
  static void* run(void* self);
  void work();
  void wait(AheadCopy& copy, bool made);
  // The copies asked, oldest first; the thread works on them in turn.
  std::deque<std::unique_ptr<AheadCopy>> asked_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  // Under mutex_: those the thread has yet to make, a few at most, kept
  // in place so that the thread never frees (and so never sets up a
  // malloc arena of its own).
  struct Queue {
    std::array<AheadCopy*, kMostWaiting> items{};
    std::size_t size = 0;
    bool empty() const { return size == 0; }
    AheadCopy* popFront() {
      AheadCopy* c = items[0];
      std::copy(items.begin() + 1, items.begin() + size--, items.begin());
      return c;
    }
    void push(AheadCopy* c) { items[size++] = c; }
    bool erase(AheadCopy* c) {
      auto end = items.begin() + size, it = std::find(items.begin(), end, c);
      if (it == end) return false;
      std::copy(it + 1, end, it);
      --size;
      return true;
    }
  };
  Queue queue_;
  std::atomic<std::size_t> queued_{0};
  bool sleeping_ = false, waiting_ = false, stop_ = false;  // under mutex_
  pthread_t thread_{};
  bool started_ = false, tried_ = false;
};

}  // namespace kd::dos_detail
