#include "machine/dos/read_ahead.h"

#include <algorithm>
#include <string>

#include "machine/dos/dos_impl.h"

namespace kd::dos_detail {

ReadAhead::ReadAhead(Dos::Impl& dos, FindCursor& cursor, std::size_t span)
    : dos_(dos), cursor_(cursor), span_(span), slots_(std::make_unique<Slot[]>(span)) {
  thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
}

// Every other entry, kept just ahead of the caller: the caller makes the
// ones between, so neither waits long for the other.
void ReadAhead::run() {
  const auto& names = cursor_.listing->names;
  std::string name;
  for (std::size_t i = 1; i < span_ && !stop_.load(std::memory_order_relaxed); i += 2) {
    i = std::max(i, callerAt_.load(std::memory_order_relaxed) + 1);
    if (i >= span_) break;
    if (!dos_.matches(cursor_, i)) {
      --i;  // the next one, then on in steps of two
      continue;
    }
    Slot& s = slots_[i];
    std::uint8_t expected = Free;
    if (!s.state.compare_exchange_strong(expected, Working, std::memory_order_acquire)) continue;
    name.assign(names[i].host);
    s.record = dos_.recordFor(cursor_.dirFd.get(), cursor_.hostDir, name, cursor_.listing->types[i], names[i].shortName,
                              &s.found, &cursor_.listing->storedAttrs[i]);
    s.state.store(Done, std::memory_order_release);
  }
}

bool ReadAhead::take(std::size_t i, FindRecord& out, bool& found) {
  if (i >= span_) return false;
  callerAt_.store(i, std::memory_order_relaxed);
  Slot& s = slots_[i];
  std::uint8_t state = Free;
  if (s.state.compare_exchange_strong(state, Caller, std::memory_order_acquire)) return false;
  while (state != Done) {  // one entry's calls: a short wait
    std::this_thread::yield();
    state = s.state.load(std::memory_order_acquire);
  }
  out = s.record;
  found = s.found;
  return true;
}

}  // namespace kd::dos_detail
