#include "machine/dos/copy_ahead.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/sendfile.h>
#include <unistd.h>
#include <utility>

#include "machine/dos/dos_impl.h"
#include "machine/processors.h"

namespace kd {

namespace dos_detail {

namespace {

// A thread with nothing to do looks for the next copy this long before it
// sleeps, and the caller looks for the copy it takes this long before it
// sleeps: a wake-up through the kernel costs more than a file's copy.
constexpr auto kSpinFor = std::chrono::microseconds(300);
constexpr std::size_t kStackBytes = 64 * 1024;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Spins until ready() or the time is up; true when ready. A thread the
// other waits for may want this processor meanwhile: it is offered now
// and then.
template <typename Ready>
bool spinFor(Ready ready) {
  auto until = std::chrono::steady_clock::now() + kSpinFor;
  for (unsigned i = 0;; ++i) {
    if (ready()) return true;
    pause();
    if (i % 64 != 63) continue;
    if (std::chrono::steady_clock::now() >= until) return ready();
    sched_yield();
  }
}

// What the machine's own calls do for a source it may copy ahead: a
// regular file of the user's own, plain (no set-id or sticky bit, no
// hole), at most one block of the kernel copy, made unnamed with its
// mode, its data moved by the kernel in one call (by sendfile between
// file systems the kernel copy refuses), its times given.
void makeCopy(AheadCopy& c) {
  unique_fd in(::openat(c.from->dirFd(), c.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  const struct stat& st = c.source;
  if (!in || fstat(in.get(), &c.source) != 0) return;
  if (!S_ISREG(st.st_mode) || st.st_uid != c.user || st.st_gid != c.group || (st.st_mode & 07000) != 0 ||
      std::size_t(st.st_size) > c.most || std::int64_t(st.st_blocks) * 512 < std::int64_t(st.st_size))
    return;
  const mode_t mode = st.st_mode & 0777;
  unique_fd out(::openat(c.to->dirFd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
  if (!out) return;
  if (c.asked && c.asked == mode) {
    c.made.st_mode = S_IFREG | c.madeOfAsked, c.made.st_dev = c.madeDev;
  } else {
    if (fstat(out.get(), &c.made) != 0) return;
    c.looked = true;
  }
  ssize_t n = -1;
  bool send = st.st_dev == c.refusedFrom && c.made.st_dev == c.refusedTo;
  if (!send) {
    n = copy_file_range(in.get(), nullptr, out.get(), nullptr, c.most, 0);
    if (n < 0 && errno != EXDEV) return;
    c.refused = send = n < 0;
  }
  if (send) n = sendfile(out.get(), in.get(), nullptr, c.most);
  // Short of the block and past the size it had: the end, as the kernel
  // copy of the machine's own calls finds it.
  if (n < 0 || std::size_t(n) >= c.most || n < st.st_size) return;
  timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(out.get(), times) != 0) return;
  c.moved = std::size_t(n);
  c.in = std::move(in);
  c.out = std::move(out);
  c.whole = true;
}

// Nothing was written to the open source, nor its mode or owner changed,
// since it was looked at before its copy: the copy holds it as it is now.
// Its count of names tells of a removal or a replacement of it within the
// clock tick of that look, which its times may not.
bool unchangedSince(int fd, const struct stat& was) {
  struct stat now {};
  return fstat(fd, &now) == 0 && now.st_size == was.st_size && now.st_nlink == was.st_nlink &&
         now.st_mode == was.st_mode && now.st_uid == was.st_uid && now.st_gid == was.st_gid &&
         sameInstant(now.st_mtim, was.st_mtim) && sameInstant(now.st_ctim, was.st_ctim);
}

}  // namespace

CopyAhead::~CopyAhead() {
  drop();
  if (!started_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    wake_.notify_one();
  }
  pthread_join(thread_, nullptr);
}

void* CopyAhead::run(void* self) {
  static_cast<CopyAhead*>(self)->work();
  return nullptr;
}

void CopyAhead::work() {
  for (;;) {
    AheadCopy* c = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (queue_.empty()) {
        if (stop_) return;
        lock.unlock();
        spinFor([&] { return queued_.load(std::memory_order_acquire) > 0; });
        lock.lock();
        sleeping_ = true;
        wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        sleeping_ = false;
        continue;
      }
      c = queue_.popFront();
      queued_.fetch_sub(1, std::memory_order_release);
    }
    makeCopy(*c);
    c->done.store(true, std::memory_order_release);
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_) finished_.notify_all();
  }
}

void CopyAhead::ask(std::unique_ptr<AheadCopy> copy) {
  if (!started_) {
    // No thread: the machine's calls make every copy.
    // Two threads that wait for each other by spinning need a processor each.
    if (std::exchange(tried_, true) || processorsToRunOn() < 2) return;
    // The thread takes no signal: each goes to the machine's own thread,
    // whose handlers expect it.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_attr_t attrs;
    pthread_attr_init(&attrs);
    pthread_attr_setstacksize(&attrs, kStackBytes);
    started_ = pthread_create(&thread_, &attrs, &CopyAhead::run, this) == 0;
    pthread_attr_destroy(&attrs);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!started_) return;
  }
  if (asked_.size() >= kMostWaiting) {
    wait(*asked_.front(), false);
    asked_.pop_front();
  }
  AheadCopy* c = copy.get();
  asked_.push_back(std::move(copy));
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push(c);
  queued_.fetch_add(1, std::memory_order_release);
  if (sleeping_) wake_.notify_one();
}

// Done, or (unless it is to be made) never to be made: a copy still
// queued is taken off the queue.
void CopyAhead::wait(AheadCopy& copy, bool made) {
  if (copy.done.load(std::memory_order_acquire)) return;
  if (!made) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.erase(&copy)) {
      queued_.fetch_sub(1, std::memory_order_release);
      return;
    }
  }
  if (spinFor([&] { return copy.done.load(std::memory_order_acquire); })) return;
  std::unique_lock<std::mutex> lock(mutex_);
  waiting_ = true;
  finished_.wait(lock, [&] { return copy.done.load(std::memory_order_acquire); });
  waiting_ = false;
}

std::unique_ptr<AheadCopy> CopyAhead::take(const std::string& fromDir, const std::string& name,
                                           const std::string& toDir) {
  auto it = std::find_if(asked_.begin(), asked_.end(), [&](const std::unique_ptr<AheadCopy>& c) {
    return c->name == name && c->fromDir == fromDir && c->toDir == toDir;
  });
  if (it == asked_.end()) return nullptr;
  std::unique_ptr<AheadCopy> copy = std::move(*it);
  ++it;
  for (auto passed = asked_.begin(); passed != it; ++passed)
    if (*passed) wait(**passed, false);
  asked_.erase(asked_.begin(), it);
  wait(*copy, true);
  return copy;
}

void CopyAhead::drop() {
  for (auto& c : asked_) wait(*c, false);
  asked_.clear();
}

}  // namespace dos_detail

using namespace dos_detail;

void Dos::copyAhead(std::string_view source, std::string_view toDir, std::size_t most) {
  Impl& d = *impl_;
  if (d.aheadMissed >= Impl::kAheadMisses) return;
  Leaf& leaf = d.aheadPlace;
  std::shared_ptr<const Listing> to;
  // Only what the kernel's watch keeps current on both sides: the copy
  // is then checked without a look at the disk.
  auto release = [&] { leaf.listing.reset(), to.reset(); };
  if (!ok(d.resolveExisting(source, leaf)) || leaf.isDirRef || leaf.slot()->type() != DT_REG ||
      !leaf.listing->watched || leaf.listing->dirFd() < 0)
    return release();
  Location loc;
  if (!ok(d.resolveDir(toDir, loc, nullptr, &to))) return release();
  const std::string& host = d.hostPath(loc);
  if (!to) to = d.listings.current(host);
  // A name there that DOS takes for the source's: the copy goes another way.
  if (!to || to->dirFd() < 0 || to->findHost(leaf.host()) >= 0 || to->find(leaf.longName(d.cp), d.cp) >= 0)
    return release();
  auto copy = std::make_unique<AheadCopy>();
  copy->from = leaf.listing->watched;
  copy->to = to->watched;
  copy->fromNames = copy->from->names();
  copy->fromRemoved = copy->from->namesRemovedHere();
  copy->fromDir = d.hostPath(leaf.dir);
  copy->name = leaf.host();
  copy->toDir = host;
  copy->most = most;
  copy->user = d.user;
  copy->group = d.group;
  copy->refusedFrom = d.refusedFrom;
  copy->refusedTo = d.refusedTo;
  if (const Impl::MadeMode& learnt = d.madeMode; learnt.dir.lock() == copy->to && copy->to->holds())
    copy->asked = learnt.asked, copy->madeOfAsked = learnt.made, copy->madeDev = learnt.dev;
  release();
  d.ahead.ask(std::move(copy));
}

bool Dos::takeAhead(std::string_view source, std::string_view toDir, std::uint16_t& in, std::uint16_t& out) {
  Impl& d = *impl_;
  if (d.ahead.empty()) return false;
  Leaf& leaf = d.openPlace;
  std::shared_ptr<const Listing> to;
  auto release = [&] { leaf.listing.reset(), to.reset(); };
  if (!ok(d.resolveExisting(source, leaf)) || leaf.isDirRef || leaf.slot()->type() != DT_REG) {
    release();
    return false;
  }
  Location loc;
  if (!ok(d.resolveDir(toDir, loc, nullptr, &to))) {
    release();
    return false;
  }
  const std::string& host = d.hostPath(loc);
  if (!to) to = d.listings.current(host);
  const std::string& fromDir = d.hostPath(leaf.dir);
  std::unique_ptr<AheadCopy> copy = d.ahead.take(fromDir, std::string(leaf.host()), host);
  if (copy && copy->refused) d.refusedFrom = copy->source.st_dev, d.refusedTo = copy->made.st_dev;
  // The same source by the same name, and the same directory to name it
  // in: nothing came or went in the one, neither moved since it was asked;
  // and the source unchanged in place since its copy was made (a move
  // removes it next).
  bool same = copy && copy->whole && leaf.listing->watched == copy->from && copy->from->holds() &&
              copy->from->names() - copy->fromNames == copy->from->namesRemovedHere() - copy->fromRemoved &&
              to && to->watched == copy->to && copy->to->holds() &&
              unchangedSince(copy->in.get(), copy->source);
  if (copy) d.aheadMissed = copy->whole ? 0 : d.aheadMissed + 1;
  std::uint16_t inHandle = 0;
  if (!same || !ok(d.newHandle(std::move(copy->in), fromDir, leaf.host(), inHandle))) {
    release();
    return false;
  }
  const struct stat& st = copy->source;
  OpenFile* f = d.file(inHandle);
  f->sizeAtOpen = st.st_size;
  f->dev = st.st_dev;
  f->modeAtOpen = st.st_mode, f->uidAtOpen = st.st_uid, f->gidAtOpen = st.st_gid;
  f->timesAtOpen[0] = st.st_atim;
  f->timesAtOpen[1] = st.st_mtim;
  f->longName = leaf.longName(d.cp);
  release();
  if (!ok(d.newHandle(std::move(copy->out), host, {}, out))) {
    close(inHandle);
    return false;
  }
  f = d.file(inHandle);
  f->movedAhead = copy->moved;
  f->aheadTo = out;
  OpenFile* o = d.file(out);
  o->madeHere = true;
  o->unnamed = true;
  o->dev = copy->made.st_dev;
  if (mode_t mode = st.st_mode & 0777; mode != 0600) {
    o->modeMade = copy->made.st_mode & 07777;
    if (copy->looked) d.madeMode = {copy->to, mode, o->modeMade, o->dev};
  }
  o->timesGiven[0] = st.st_atim;
  o->timesGiven[1] = st.st_mtim;
  in = inHandle;
  return true;
}

void Dos::dropAhead() {
  impl_->ahead.drop();
  impl_->aheadMissed = 0;
}

}  // namespace kd
