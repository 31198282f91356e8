#include "machine/dos/read_ahead.h"

#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

ReadAhead::ReadAhead(Dos::Impl& dos, FindCursor& cursor, std::shared_ptr<const Listing> listing,
                     std::size_t span, unsigned threads, bool everyName)
    : dos_(dos),
      cursor_(cursor),
      listing_(std::move(listing)),
      everyName_(everyName),
      span_(span),
      slots_(std::make_unique<Slot[]>(span)) {
  listing_->makeStoredAttrs(span);  // the threads only ever read the table of pages
  names_.reserve(span);
  for (std::size_t i = 0; i < span; ++i)
    names_.emplace_back(listing_->names[i].host(), listing_->names[i].type());
  for (unsigned t = 0; t < threads; ++t) threads_.emplace_back([this] { run(); });
}

ReadAhead::~ReadAhead() {
  stop_.store(true, std::memory_order_relaxed);
  for (std::thread& t : threads_) t.join();
}

bool ReadAhead::make(std::size_t i, std::string& scratch) {
  Slot& s = slots_[i];
  std::uint8_t expected = Free;
  if (!s.state.compare_exchange_strong(expected, Working, std::memory_order_acquire)) return false;
  scratch.assign(names_[i].first);
  // The name goes in as the record is taken: the short names may not be made yet.
  s.record = dos_.recordFor(cursor_.dirFd.get(), cursor_.hostDir, scratch, names_[i].second, "", &s.found,
                            listing_->storedAttr(i));
  s.state.store(Done, std::memory_order_release);
  return true;
}

void ReadAhead::run() {
  std::string scratch;
  while (!stop_.load(std::memory_order_relaxed)) {
    std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= span_) return;
    if (everyName_ || dos_.matches(cursor_, i)) make(i, scratch);
  }
}

// While entry i is being made elsewhere, find next makes the next free
// entries close ahead; with none left, it makes entry i as well rather
// than wait for a thread the host may not run again for a while (both
// make the same record, and the attribute cache is one word).
bool ReadAhead::take(std::size_t i, FindRecord& out, bool& found) {
  constexpr std::size_t kCloseAhead = 64;
  if (i >= span_) return false;
  Slot& s = slots_[i];
  std::uint8_t state = Free;
  if (s.state.compare_exchange_strong(state, Working, std::memory_order_acquire)) return false;
  std::string scratch;
  while (state != Done) {
    std::size_t j = next_.load(std::memory_order_relaxed);
    if (j >= span_ || j > i + kCloseAhead) return false;
    if (!next_.compare_exchange_weak(j, j + 1, std::memory_order_relaxed)) continue;
    if (dos_.matches(cursor_, j)) make(j, scratch);
    state = s.state.load(std::memory_order_acquire);
  }
  out = s.record;
  out.name = listing_->names[i].shortName.view();
  found = s.found;
  return true;
}

}  // namespace kd::dos_detail
