#include "machine/dos/read_ahead.h"

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

namespace {

// A record takes a stat buffer and an attribute list of a few hundred
// bytes; the sanitizers' frames are larger.
constexpr std::size_t kStackBytes = 256 * 1024;
constexpr std::size_t kNameBytes = 256;  // a host name and its zero
constexpr std::size_t kRun = 16;         // entries a thread takes at once

}  // namespace

ReadAhead::ReadAhead(Dos::Impl& dos, FindCursor& cursor, std::shared_ptr<const Listing> listing,
                     std::size_t span, unsigned threads, bool everyName, std::size_t first)
    : dos_(dos),
      cursor_(cursor),
      listing_(std::move(listing)),
      everyName_(everyName),
      first_(first),
      span_(span),
      slots_(std::make_unique<Slot[]>(span)) {
  listing_->makeStoredAttrs(first + span);  // the threads only ever read the table of pages
  names_.reserve(span);
  for (std::size_t i = first; i < first + span; ++i)
    names_.emplace_back(listing_->host(i), listing_->names[i].type());
  workers_.resize(threads);
  for (Worker& w : workers_) {
    w.owner = this;
    w.scratch.reserve(kNameBytes);
  }
  // A standard thread would free its start record on the new thread, and
  // take a stack of 8 MiB. (A thread that started another would set up an
  // arena too: the new thread's TLS vector is allocated.)
  pthread_attr_t attrs;
  pthread_attr_init(&attrs);
  pthread_attr_setstacksize(&attrs, kStackBytes);
  // Without its thread the others and find next make the records.
  for (Worker& w : workers_) w.started = pthread_create(&w.id, &attrs, &ReadAhead::run, &w) == 0;
  pthread_attr_destroy(&attrs);
}

ReadAhead::~ReadAhead() {
  stop_.store(true, std::memory_order_relaxed);
  for (Worker& w : workers_)
    if (w.started) pthread_join(w.id, nullptr);
}

bool ReadAhead::make(std::size_t k, std::string& scratch, int dirFd) {
  Slot& s = slots_[k];
  std::uint8_t expected = Free;
  if (!s.state.compare_exchange_strong(expected, Working, std::memory_order_acquire)) return false;
  scratch.assign(names_[k].first);
  // The name goes in as the record is taken: the short names may not be made yet.
  s.unreadCtime = kStoredBitsRead;
  s.record = dos_.recordFor(dirFd, cursor_.hostDir, scratch, names_[k].second, "", &s.found,
                            listing_->storedAttr(first_ + k), cursor_.readStored, &s.unreadCtime);
  s.state.store(Done, std::memory_order_release);
  return true;
}

void* ReadAhead::run(void* worker) {
  Worker& w = *static_cast<Worker*>(worker);
  ReadAhead& self = *w.owner;
  // The directory opened again for this thread: each look-up through a
  // descriptor shared by threads counts it in and out on the one open
  // file, and the threads then wait on each other for that count.
  int own = ::openat(self.cursor_.dirFd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int dirFd = own >= 0 ? own : self.cursor_.dirFd.get();
  // A run of entries at a time: neighbouring records and attribute words
  // share cache lines, which one thread then writes.
  while (!self.stop_.load(std::memory_order_relaxed)) {
    std::size_t first = self.next_.fetch_add(kRun, std::memory_order_relaxed);
    if (first >= self.span_) break;
    std::size_t end = std::min(first + kRun, self.span_);
    for (std::size_t k = first; k < end && !self.stop_.load(std::memory_order_relaxed); ++k)
      if (self.everyName_ || self.dos_.matches(self.cursor_, self.first_ + k)) self.make(k, w.scratch, dirFd);
  }
  if (own >= 0) ::close(own);
  return nullptr;
}

// While entry i is being made elsewhere, find next makes the next free
// entries close ahead; with none left, it makes entry i as well rather
// than wait for a thread the host may not run again for a while (both
// make the same record, and the attribute cache is one word).
bool ReadAhead::take(std::size_t i, FindRecord& out, bool& found, std::int64_t& unreadCtime) {
  constexpr std::size_t kCloseAhead = 64;
  if (i < first_ || i >= first_ + span_) return false;
  i -= first_;
  Slot& s = slots_[i];
  std::uint8_t state = Free;
  if (s.state.compare_exchange_strong(state, Working, std::memory_order_acquire)) return false;
  std::string scratch;
  while (state != Done) {
    std::size_t j = next_.load(std::memory_order_relaxed);
    if (j >= span_ || j > i + kCloseAhead) return false;
    if (!next_.compare_exchange_weak(j, j + 1, std::memory_order_relaxed)) continue;
    if (dos_.matches(cursor_, first_ + j)) make(j, scratch, cursor_.dirFd.get());
    state = s.state.load(std::memory_order_acquire);
  }
  out = s.record;
  out.name = listing_->names[first_ + i].shortName.view();
  found = s.found;
  unreadCtime = s.unreadCtime;
  return true;
}

}  // namespace kd::dos_detail
