// A second thread that reads the entries of a search ahead of find next:
// the stat and the stored attributes cost a call each per entry, and two
// threads make them side by side. Each entry is claimed by one thread
// only, so its record (and the listing's attribute cache of it) is written
// once; find next takes the records in order.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "machine/dos/dos.h"

namespace kd {
struct FindCursor;
}

namespace kd::dos_detail {

class ReadAhead {
 public:
  // Covers the first `span` entries of the cursor's listing.
  ReadAhead(Dos::Impl& dos, FindCursor& cursor, std::size_t span);
  ~ReadAhead();  // stops the thread and waits for it
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The record of entry i when the second thread made it (found tells
  // whether the entry still exists); false when the caller makes it
  // itself, which the entry is then claimed for.
  bool take(std::size_t i, FindRecord& out, bool& found);

 private:
  enum State : std::uint8_t { Free, Caller, Working, Done };
  struct Slot {
    std::atomic<std::uint8_t> state{Free};
    bool found = false;
    FindRecord record;
  };
  void run();

  Dos::Impl& dos_;
  FindCursor& cursor_;
  std::size_t span_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<std::size_t> callerAt_{0};  // the entry find next looks at
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace kd::dos_detail
