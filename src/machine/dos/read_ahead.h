// Threads that read the entries of a search ahead of find next: the stat
// and the stored attributes cost a call each per entry, and the threads
// make them beside find next. Each takes the next run of entries nobody
// took; find next takes the records in order, makes those no thread has
// come to yet, and never waits long on a thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/dos/listing.h"

namespace kd {
struct FindCursor;
}

namespace kd::dos_detail {

class ReadAhead {
 public:
  // Covers `span` entries of the listing from entry `first`: the
  // listing is the cursor's or, with everyName, one whose short names are
  // still being made (the threads then take every entry and never look
  // at its short name).
  ReadAhead(Dos::Impl& dos, FindCursor& cursor, std::shared_ptr<const Listing> listing, std::size_t span,
            unsigned threads, bool everyName, std::size_t first = 0);
  ~ReadAhead();  // stops the threads and waits for them
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The record of entry i (found tells whether the entry still exists);
  // false when the caller is to make it itself.
  // unreadCtime: the entry's ctime when its stored bits were left unread.
  bool take(std::size_t i, FindRecord& out, bool& found, std::int64_t& unreadCtime);
  std::size_t first() const { return first_; }
  std::size_t end() const { return first_ + span_; }

 private:
  enum State : std::uint8_t { Free, Working, Done };
  struct Slot {
    std::atomic<std::uint8_t> state{Free};
    bool found = false;
    std::int64_t unreadCtime = 0;
    FindRecord record;
  };
  // A thread and the buffer it puts names in, made before it starts: a
  // thread that never allocates never sets up a malloc arena of its own.
  struct Worker {
    ReadAhead* owner = nullptr;
    std::string scratch;
    pthread_t id{};
    bool started = false;
  };
  static void* run(void* worker);
  // Claims entry first_ + k and makes its record; false when it was taken.
  bool make(std::size_t k, std::string& scratch, int dirFd);

  Dos::Impl& dos_;
  FindCursor& cursor_;
  std::shared_ptr<const Listing> listing_;
  // The host names and types of the span, copied before the threads start.
  std::vector<std::pair<std::string_view, unsigned char>> names_;
  bool everyName_;
  std::size_t first_;
  std::size_t span_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<std::size_t> next_{0};  // the first entry nobody took yet (from first_)
  std::atomic<bool> stop_{false};
  std::vector<Worker> workers_;
};

}  // namespace kd::dos_detail
