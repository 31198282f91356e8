/*
 * Runs the plain-array sort on hand-built records and compares the names, or the sizes, in the
 * order that comes out. A fixed listing goes through a table of sort orders first; small cases
 * then pin ties, name splitting, byte comparison and large values. Random listings are checked
 * against ComesBefore and EqualUnder, so that test shows the sort agrees with its own comparison,
 * while the hand-written tables show the comparison itself is right. No window or host names take
 * part, so names compare by their DOS form.
 */
#include "dir/sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "machine/types.h"
#include "model/window_model.h"
#include "param_name.h"

namespace kd {
namespace {

// Fields not set here keep their value-initialized state; the orders tested read only these four.
FileEntry Make(std::string_view name, std::uint8_t attrs, std::int64_t size, std::uint32_t time) {
  FileEntry e{};
  e.name = name;
  e.attr = attrs;
  e.size = size;
  e.time = time;
  return e;
}

constexpr std::uint8_t kDir = attr::Directory, kArc = attr::Archive;

// One directory as DOS might return it: every file size and time distinct.
std::vector<FileEntry> Fixture() {
  return {
      Make("README", kArc, 100, 0x50000000),
      Make("DOCS", kDir, 0, 0x48000000),
      Make("A.TXT", kArc, 300, 0x52000000),
      Make("IO.SYS", attr::System | attr::Hidden | attr::ReadOnly, 40000, 0x30000000),
      Make("MYDISK", attr::Volume, 0, 0x20000000),
      Make("B.TXT", kArc | attr::ReadOnly, 200, 0x51000000),
      Make("COMMAND.COM", kArc, 50000, 0x31000000),
      Make("BIN", kDir | attr::Hidden, 0, 0x40000000),
      Make("A.DOC", kArc, 500, 0x53000000),
  };
}

std::vector<std::string> Names(const std::vector<FileEntry>& v) {
  std::vector<std::string> out;
  for (const FileEntry& e : v) out.push_back(e.name.str());
  return out;
}

// Sorts a fresh copy of the fixture, so one order's result never becomes the next one's input.
std::vector<std::string> Sorted(std::string_view order) {
  std::vector<FileEntry> v = Fixture();
  SortEntries(v.data(), v.data() + v.size(), order);
  return Names(v);
}

struct OrderCase {
  const char* order;
  std::vector<std::string> names;
};

class SortOrders : public ::testing::TestWithParam<OrderCase> {};

// For "YVDen" the system file IO.SYS leads, then the label MYDISK, then the directories. BIN and
// DOCS both lack an extension, so n puts BIN first. Among the rest, README has no extension and
// precedes .COM, .DOC and .TXT, and n sets A.TXT before B.TXT.
TEST_P(SortOrders, GiveTheirOrder) {
  EXPECT_EQ(Sorted(GetParam().order), GetParam().names) << "order " << GetParam().order;
}

// The directories and the volume label are equal in size, so the size
// orders need a second letter to be defined.
INSTANTIATE_TEST_SUITE_P(
    Table, SortOrders,
    ::testing::Values(
        OrderCase{"YVDen",
                  {"IO.SYS", "MYDISK", "BIN", "DOCS", "README", "COMMAND.COM", "A.DOC", "A.TXT", "B.TXT"}},
        OrderCase{"f",
                  {"A.DOC", "A.TXT", "B.TXT", "BIN", "COMMAND.COM", "DOCS", "IO.SYS", "MYDISK", "README"}},
        OrderCase{"F",
                  {"README", "MYDISK", "IO.SYS", "DOCS", "COMMAND.COM", "BIN", "B.TXT", "A.TXT", "A.DOC"}},
        OrderCase{"Sf",
                  {"COMMAND.COM", "IO.SYS", "A.DOC", "A.TXT", "B.TXT", "README", "BIN", "DOCS", "MYDISK"}},
        OrderCase{"sF",
                  {"MYDISK", "DOCS", "BIN", "README", "B.TXT", "A.TXT", "A.DOC", "IO.SYS", "COMMAND.COM"}},
        OrderCase{"Dt",
                  {"BIN", "DOCS", "MYDISK", "IO.SYS", "COMMAND.COM", "README", "B.TXT", "A.TXT", "A.DOC"}},
        OrderCase{"T",
                  {"A.DOC", "A.TXT", "B.TXT", "README", "DOCS", "BIN", "COMMAND.COM", "IO.SYS", "MYDISK"}},
        OrderCase{"Nf",
                  {"README", "MYDISK", "IO.SYS", "DOCS", "COMMAND.COM", "BIN", "B.TXT", "A.DOC", "A.TXT"}},
        OrderCase{"Ef",
                  {"A.TXT", "B.TXT", "IO.SYS", "A.DOC", "COMMAND.COM", "BIN", "DOCS", "MYDISK", "README"}},
        OrderCase{"hrf",
                  {"IO.SYS", "BIN", "B.TXT", "A.DOC", "A.TXT", "COMMAND.COM", "DOCS", "MYDISK", "README"}},
        OrderCase{"Hf",
                  {"BIN", "IO.SYS", "A.DOC", "A.TXT", "B.TXT", "COMMAND.COM", "DOCS", "MYDISK", "README"}},
        OrderCase{"yf",
                  {"IO.SYS", "A.DOC", "A.TXT", "B.TXT", "BIN", "COMMAND.COM", "DOCS", "MYDISK", "README"}},
        // Letters that are no key add nothing; the next letter decides.
        OrderCase{"?x f",
                  {"A.DOC", "A.TXT", "B.TXT", "BIN", "COMMAND.COM", "DOCS", "IO.SYS", "MYDISK", "README"}}),
    [](const auto& info) { return ParamName(info.param.order); });

// An empty order returns at once. With "?!" each letter finds the whole range equal, so the sort
// runs out of letters before it partitions anything.
TEST(SortEntries, EmptyOrderAndOrderWithoutKeysKeepDirectoryOrder) {
  std::vector<std::string> dosOrder = Names(Fixture());
  EXPECT_EQ(Sorted(""), dosOrder);
  EXPECT_EQ(Sorted("?!"), dosOrder);
}

// The sort is not stable: a partition may swap equal records. The order survives here because D, s
// and t each find the three records equal, so no partition runs.
TEST(SortEntries, RangeEqualUnderEveryLetterKeepsItsOrder) {
  std::vector<FileEntry> v = {Make("C", kArc, 1, 1), Make("A", kArc, 1, 1), Make("B", kArc, 1, 1)};
  SortEntries(v.data(), v.data() + v.size(), "Dst");
  EXPECT_EQ(Names(v), (std::vector<std::string>{"C", "A", "B"}));
}

TEST(SortEntries, NameAndExtensionParts) {
  // No extension sorts before any; a name part is cut at 8, an extension at 4.
  std::vector<FileEntry> v = {Make("A.B", kArc, 0, 0), Make("A", kArc, 0, 0), Make("..", kDir, 0, 0),
                              Make("A.", kArc, 0, 0)};
  // The extensions compared are "" for A, "." for A., ".." for the parent entry and ".B" for A.B.
  // They all differ and a dot is below B, so e settles the order and n is not needed.
  SortEntries(v.data(), v.data() + v.size(), "en");
  EXPECT_EQ(Names(v), (std::vector<std::string>{"A", "A.", "..", "A.B"}));
}

TEST(SortEntries, BytesCompareUnsigned) {
  // The literal is split because \x82A would be read as one hex escape. Byte 0x82 is 130 and Z is
  // 90; as a signed char it would be -126 and come first.
  std::vector<FileEntry> v = {Make("\x82"
                                   "A",
                                   kArc, 0, 0),
                              Make("Z", kArc, 0, 0)};
  SortEntries(v.data(), v.data() + v.size(), "f");
  EXPECT_EQ(v[0].name.str(), "Z");
}

// Host figures pass the DOS fields: sizes past 2 GiB and dates after 2043
// (the top bit of the packed time) still order the right way.
TEST(SortEntries, LargeSizesAndLateDates) {
  // The cast comes before the shift, which would overflow an int. Cut to 32 bits, 5 << 30 would
  // become 1 << 30 and fall below BIG's 3 << 30; read as signed, both late times would be negative
  // and precede SMALL's.
  std::vector<FileEntry> v = {Make("SMALL", kArc, 1000, 0x50000000),
                              Make("HUGE", kArc, std::int64_t(5) << 30, 0xF0000000u),
                              Make("BIG", kArc, std::int64_t(3) << 30, 0x80000000u)};
  SortEntries(v.data(), v.data() + v.size(), "S");
  EXPECT_EQ(Names(v), (std::vector<std::string>{"HUGE", "BIG", "SMALL"}));
  SortEntries(v.data(), v.data() + v.size(), "t");
  EXPECT_EQ(Names(v), (std::vector<std::string>{"SMALL", "BIG", "HUGE"}));
}

// Whatever the input, the result is a permutation ordered by the letters
// taken one after another.
TEST(SortEntries, RandomListingsAreOrderedByEveryLetter) {
  // The fixed seed repeats the same listings on each run, so a failing order can be reproduced.
  std::mt19937 rng(7);
  const std::string letters = "YHRVDFfNnEeSsTt?";
  for (int round = 0; round < 200; ++round) {
    std::vector<FileEntry> v(1 + rng() % 300);
    for (FileEntry& e : v) {
      // Names of one to three letters from A to C, with four sizes and four times, make ties
      // frequent, so the later letters of an order get to decide.
      std::string name(1 + rng() % 3, 'A');
      for (char& c : name) c = char('A' + rng() % 3);
      if (rng() % 2) name += "." + std::string(1, char('A' + rng() % 3));
      e = Make(name, std::uint8_t(rng() % 64), std::int64_t(rng() % 4), rng() % 4);
    }
    std::string order;
    for (int i = 0, n = 1 + int(rng() % 4); i < n; ++i) order += letters[rng() % letters.size()];
    std::vector<FileEntry> sorted = v;
    SortEntries(sorted.data(), sorted.data() + sorted.size(), order);
    // The first letter under which the two differ decides. Records equal under the whole order
    // give false both ways, so is_sorted accepts them in either order, as an unstable sort
    // requires.
    auto less = [&](const FileEntry& a, const FileEntry& b) {
      for (char key : order) {
        if (!EqualUnder(key, a, b)) return ComesBefore(key, a, b);
      }
      return false;
    };
    ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less)) << "order " << order;
    auto fields = [](const FileEntry& e) { return std::tuple(e.name.str(), e.attr, e.size, e.time); };
    auto byFields = [&](const FileEntry& a, const FileEntry& b) { return fields(a) < fields(b); };
    // Putting input and result into one order by their four fields lets them be compared pairwise,
    // which would reveal a record lost, doubled or mixed with another.
    std::sort(v.begin(), v.end(), byFields);
    std::sort(sorted.begin(), sorted.end(), byFields);
    ASSERT_TRUE(std::equal(v.begin(), v.end(), sorted.begin(),
                           [&](auto& a, auto& b) { return fields(a) == fields(b); }));
  }
}

// A full listing, already in order or in reverse, with a long sort order:
// the recursion stays shallow enough.
TEST(SortEntries, FullListingPresortedAndReversed) {
  std::vector<FileEntry> v(kMaxEntries);
  for (int i = 0; i < kMaxEntries; ++i) {
    char name[13];
    std::snprintf(name, sizeof name, "F%04d.TXT", i);
    v[std::size_t(i)] = Make(name, kArc, i, std::uint32_t(i));
  }
  // The 79 letters x are no key, so the sort steps over them in its loop, without recursion, and
  // only the last letter orders anything.
  std::string order(80, 'x');
  order.back() = 's';
  SortEntries(v.data(), v.data() + v.size(), order);
  EXPECT_EQ(v.front().size, 0);
  order.back() = 'S';
  // The listing is ascending from the sort before, so S now meets its exact reverse.
  SortEntries(v.data(), v.data() + v.size(), order);
  for (int i = 0; i < kMaxEntries; ++i) ASSERT_EQ(v[std::size_t(i)].size, kMaxEntries - 1 - i);
}

}  // namespace
}  // namespace kd
