#include "machine/dos/name_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kd::testing_dos {
namespace {

using dos_detail::NameBytes;
using dos_detail::NameRef;

std::string nameNumber(int i) {
  return "name number " + std::to_string(i) + std::string(std::size_t(i % 200), 'x');
}

// Names fill block after block; each is found where it was kept, however
// many came after it.
TEST(NameBytes, EveryNameStaysWhereItWasKept) {
  NameBytes bytes;
  std::vector<NameRef> refs;
  for (int i = 0; i < 5000; ++i) refs.push_back(*bytes.keep(nameNumber(i)));
  EXPECT_GT(refs.back().block(), 2u);
  for (int i = 0; i < 5000; ++i)
    EXPECT_EQ(bytes.at(refs[std::size_t(i)], nameNumber(i).size()), nameNumber(i));
}

// Two copies that share their last block each take names of their own:
// neither writes over the other's.
TEST(NameBytes, CopiesSharingABlockKeepTheirOwnNames) {
  NameBytes first;
  NameRef shared = *first.keep("shared");
  NameBytes second = first;
  std::vector<NameRef> mine, theirs;
  for (int i = 0; i < 300; ++i) {
    mine.push_back(*first.keep("first " + nameNumber(i)));
    theirs.push_back(*second.keep("second " + nameNumber(i)));
  }
  EXPECT_EQ(first.at(shared, 6), "shared");
  EXPECT_EQ(second.at(shared, 6), "shared");
  for (int i = 0; i < 300; ++i) {
    std::string a = "first " + nameNumber(i), b = "second " + nameNumber(i);
    EXPECT_EQ(first.at(mine[std::size_t(i)], a.size()), a);
    EXPECT_EQ(second.at(theirs[std::size_t(i)], b.size()), b);
  }
}

}  // namespace
}  // namespace kd::testing_dos
