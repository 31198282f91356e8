// A file descriptor with one owner, closed when the owner goes: no early
// return can leak it.
#pragma once
#include <unistd.h>
#include <utility>

namespace kd {

class unique_fd {
 public:
  unique_fd() = default;
  explicit unique_fd(int fd) : fd_(fd) {}
  unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
  unique_fd& operator=(unique_fd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  unique_fd(const unique_fd&) = delete;
  unique_fd& operator=(const unique_fd&) = delete;
  ~unique_fd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // The descriptor, no longer owned: the caller closes it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held and takes fd. The result of close() is the
  // caller's to ask for only where a write is being committed, so it is
  // returned: 0, or -1 with errno.
  int reset(int fd = -1) {
    int old = std::exchange(fd_, fd);
    return old >= 0 ? ::close(old) : 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace kd
