/*
 * Checks the ownership rules of unique_fd on real descriptors, asking the system after a close or
 * a move whether the number is still open.
 */
#include "base/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <type_traits>
#include <utility>

namespace kd {
namespace {

// This tells only that the number is in use. A descriptor opened between the close and this check
// could get the same number and spoil the answer.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// A copy would give one descriptor two owners, and so two closes.
static_assert(!std::is_copy_constructible_v<unique_fd>);
static_assert(!std::is_copy_assignable_v<unique_fd>);
static_assert(std::is_nothrow_move_constructible_v<unique_fd>);

TEST(UniqueFd, ClosesWhenItGoes) {
  int fd = OpenNull();
  {
    unique_fd owner(fd);
    EXPECT_EQ(owner.get(), fd);
  }
  EXPECT_FALSE(IsOpen(fd));
}

TEST(UniqueFd, AMoveHandsTheDescriptorOver) {
  int fd = OpenNull();
  unique_fd a(fd);
  unique_fd b(std::move(a));
  EXPECT_EQ(a.get(), -1);
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), fd);
  int other = OpenNull();
  unique_fd c(other);
  c = std::move(b);  // closes what c held
  EXPECT_FALSE(IsOpen(other));
  EXPECT_EQ(c.get(), fd);
  EXPECT_TRUE(IsOpen(fd));
}

TEST(UniqueFd, ReleaseGivesUpAndResetCloses) {
  int fd = OpenNull();
  unique_fd owner(fd);
  EXPECT_EQ(owner.release(), fd);
  EXPECT_FALSE(owner);
  // After release the descriptor is still open with no owner, so it is handed back here to be
  // closed below.
  owner.reset(fd);
  EXPECT_TRUE(owner);
  EXPECT_EQ(owner.reset(), 0);
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_EQ(owner.reset(), 0);  // nothing held: nothing closed
}

}  // namespace
}  // namespace kd
