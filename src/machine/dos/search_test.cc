#include <filesystem>
#include <map>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class SearchTest : public DosTest {};

TEST_F(SearchTest, CountsTheSearchesStarted) {
  tree.file("one.txt");
  boot();
  FindState s;
  FindRecord r;
  EXPECT_EQ(dos->searchesStarted(), 0u);
  ASSERT_EQ(dos->findFirst("*.*", 0x37, s, r), DosError::Ok);
  while (ok(dos->findNext(s, r))) {}
  EXPECT_EQ(dos->searchesStarted(), 1u);
  // The count goes up before the path is walked, so a search that fails in a missing directory
  // counts as well; findNext adds nothing.
  dos->findFirst("NOSUCH\\*.*", 0x37, s, r);
  EXPECT_EQ(dos->searchesStarted(), 2u);
}

// A search that has given its last record lets go of its listing then,
// not at its next call: the entry it gave can be removed or replaced
// while the search is still in the caller's hands, and the next call
// still ends it.
TEST_F(SearchTest, ASearchWithNothingMoreToGiveHoldsNothing) {
  tree.dir("sub");
  tree.file("sub/one.txt");
  tree.file("sub/two.txt");
  boot();
  FindState s;
  FindRecord r;
  ASSERT_EQ(dos->findFirst("SUB\\ONE.TXT", 0x37, s, r), DosError::Ok);
  EXPECT_EQ(r.name, "ONE.TXT");
  EXPECT_FALSE(s.cursor);
  ASSERT_EQ(dos->remove("SUB\\ONE.TXT"), DosError::Ok);
  EXPECT_EQ(dos->findNext(s, r), DosError::NoMoreFiles);
  std::set<std::string> seen;
  DosError e = dos->findFirst("SUB\\*.*", 0, s, r);
  for (; ok(e); e = dos->findNext(s, r)) seen.insert(r.name.str());
  EXPECT_EQ(seen, std::set<std::string>{"TWO.TXT"});
  EXPECT_FALSE(s.cursor);
}

TEST_F(SearchTest, AttributeRulesOfTheSearch) {
  tree.dir("sub");
  tree.file("sub/plain.txt");
  tree.file("sub/.hidden");
  tree.dir("sub/inner");
  ASSERT_EQ(mkfifo(tree.path("sub/fifo").c_str(), 0644), 0);
  boot();
  struct Case {
    std::uint16_t attrs;
    std::set<std::string> expected;
  };
  auto all = names("SUB\\*.*", 0x3F);
  std::string hidden = *std::find_if(all.begin(), all.end(),
                                     [](const std::string& n) { return n.find('~') != std::string::npos; });
  for (const auto& c :
       std::vector<Case>{{0x00, {"PLAIN.TXT"}},
                         {0x01, {"PLAIN.TXT"}},
                         {0x02, {"PLAIN.TXT", hidden}},
                         {0x04, {"PLAIN.TXT", "FIFO"}},
                         {0x10, {".", "..", "PLAIN.TXT", "INNER"}},
                         {0x08, {}},
                         {0x37, {".", "..", "PLAIN.TXT", "INNER", "FIFO", hidden}},
                         {0x10 | attr::NoDotEntries, {"PLAIN.TXT", "INNER"}},
                         {0x37 | attr::NoDotEntries, {"PLAIN.TXT", "INNER", "FIFO", hidden}}}) {
    EXPECT_EQ(nameSet("SUB\\*.*", c.attrs), c.expected) << std::hex << c.attrs;
  }
}

// A search for a count takes each entry's kind from its name and type:
// the same entries as a search that looks at each, a directory, a hidden
// name and a link told as such, no size.
TEST_F(SearchTest, RecordsFromTheNamesAloneTellTheKindOfEachEntry) {
  tree.dir("sub");
  tree.file("sub/plain.txt", "some bytes");
  tree.file("sub/.hidden");
  tree.dir("sub/inner");
  ASSERT_EQ(symlink("inner", tree.path("sub/link").c_str()), 0);
  boot();
  std::map<std::string, FindRecord> looked, named;
  FindState s;
  FindRecord r;
  for (DosError e = dos->findFirst("SUB\\*.*", 0x37 | attr::NoDotEntries, s, r); ok(e);
       e = dos->findNext(s, r))
    looked[r.name.str()] = r;
  for (DosError e = dos->findFirst("SUB\\*.*", 0x37 | attr::NoDotEntries | attr::NamesOnly, s, r); ok(e);
       e = dos->findNext(s, r))
    named[r.name.str()] = r;
  ASSERT_EQ(named.size(), 4u);
  ASSERT_EQ(looked.size(), named.size());
  for (const auto& [name, rec] : looked) {
    ASSERT_TRUE(named.count(name)) << name;
    const FindRecord& n = named[name];
    EXPECT_EQ(n.link, rec.link) << name;
    EXPECT_EQ(n.size, 0) << name;
    if (!rec.link) {
      EXPECT_EQ(n.attr & (attr::Directory | attr::Hidden), rec.attr & (attr::Directory | attr::Hidden))
          << name;
    }
  }
  // Directories alone from their names: the files keep their sizes.
  for (DosError e = dos->findFirst("SUB\\*.*", 0x37 | attr::NoDotEntries | attr::DirectoriesByName, s, r);
       ok(e); e = dos->findNext(s, r)) {
    ASSERT_TRUE(looked.count(r.name.str())) << r.name.str();
    EXPECT_EQ(r.size, looked[r.name.str()].size) << r.name.str();
    EXPECT_EQ(r.attr & attr::Directory, looked[r.name.str()].attr & attr::Directory) << r.name.str();
  }
  EXPECT_TRUE(named["INNER"].attr & attr::Directory);
  EXPECT_TRUE(named["LINK"].link);
  EXPECT_FALSE(named["LINK"].attr & attr::Directory);
}

// The count of what is still to come agrees with the records themselves,
// at the start of a search and part-way through it.
TEST_F(SearchTest, CountsWhatTheSearchStillGives) {
  tree.dir("sub");
  for (int i = 0; i < 20; ++i) tree.file("sub/f" + std::to_string(i) + ".txt");
  tree.file("sub/.hidden");
  tree.file("sub/other.doc");
  tree.dir("sub/inner");
  ASSERT_EQ(mkfifo(tree.path("sub/fifo").c_str(), 0644), 0);
  boot();
  for (std::uint16_t attrs : {0x00, 0x02, 0x04, 0x10, 0x37}) {
    for (const char* mask : {"SUB\\*.*", "SUB\\*.TXT"}) {
      std::size_t all = names(mask, attrs).size();
      // findFirst already hands out one record, so findNext is called taken - 1 times. With *.TXT
      // and attributes 0x00 there are 20 records, and after 3 of them 17 must remain. With *.* and
      // 0x10 the first record is ".", so the count must include the ".." still pending.
      for (std::size_t taken = 1; taken <= std::min<std::size_t>(all, 5); taken += 2) {
        FindState s;
        FindRecord r;
        ASSERT_EQ(dos->findFirst(mask, attrs, s, r), DosError::Ok);
        for (std::size_t k = 1; k < taken; ++k) ASSERT_EQ(dos->findNext(s, r), DosError::Ok);
        EXPECT_EQ(dos->countRemaining(s), all - taken) << std::hex << attrs << " " << mask << " " << taken;
      }
    }
  }
}

TEST_F(SearchTest, TheVolumeLabelOnlyInARoot) {
  tree.file("file.txt");
  tree.dir("dir");
  boot();
  auto all = names("C:\\*.*", 0x3F);
  ASSERT_FALSE(all.empty());
  // The label is queued ahead of the entries, so it is the first record when the volume bit is
  // asked for.
  FindRecord label = record("C:\\*.*", 0x3F);
  EXPECT_EQ(label.attr, attr::Volume);
  EXPECT_EQ(nameSet("C:\\*.*", 0x08), std::set<std::string>{label.name.str()});
  EXPECT_EQ(nameSet("C:\\*.*", 0x37), (std::set<std::string>{"FILE.TXT", "DIR"}));  // no "." in a root
  EXPECT_EQ(nameSet("C:\\DIR\\*.*", 0x3F), (std::set<std::string>{".", ".."}));
}

TEST_F(SearchTest, SizesTimesAndDotEntries) {
  tree.dir("d");
  tree.file("d/f.bin", std::string(1000, 'x'));
  boot();
  FindRecord r = record("C:\\D\\F.BIN");
  EXPECT_EQ(r.size, 1000);
  EXPECT_EQ(r.attr, attr::Archive);
  EXPECT_FALSE(r.link);
  FindRecord dot = record("C:\\D\\*.*", 0x10);
  EXPECT_EQ(dot.name, ".");
  EXPECT_EQ(dot.attr, attr::Directory);
}

TEST_F(SearchTest, PlainNamesFindLongNamesToo) {
  tree.file("A Long Name.text");
  boot();
  // The pattern is replaced by the short name of the entry it found, so the record shows that
  // name, and a search for it must lead back to the same entry.
  FindRecord r = record("a long name.text");
  EXPECT_NE(r.name.str().find('~'), std::string::npos);
  EXPECT_EQ(record(r.name.str()).name, r.name);
}

TEST_F(SearchTest, SymbolicLinksListWithTheirTargetsAttributes) {
  tree.file("target.txt", "12345");
  ASSERT_EQ(symlink("target.txt", tree.path("link.txt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", tree.path("dangling").c_str()), 0);
  boot();
  // The stat follows the link, so the size is that of the five bytes in target.txt.
  FindRecord link = record("LINK.TXT");
  EXPECT_TRUE(link.link);
  EXPECT_EQ(link.size, 5);
  // With no target to stat, the link itself is stat'ed and then treated as an empty plain file.
  FindRecord dangling = record("DANGLING");
  EXPECT_TRUE(dangling.link);
  EXPECT_EQ(dangling.attr & attr::Directory, 0);
}

// Each record names its host name; the last one keeps it when the search
// lets go of its listing, even once the listing is gone (the entry it
// named removed and the directory read afresh).
TEST_F(SearchTest, RecordsCarryTheirHostNamesToTheLast) {
  tree.dir("sub");
  tree.file("sub/A long name.txt");
  tree.file("sub/Дом.txt");
  boot();
  FindState s;
  FindRecord r;
  std::set<std::string> hosts, texts;
  DosError e = dos->findFirst("SUB\\*.*", 0, s, r);
  for (; ok(e); e = dos->findNext(s, r)) {
    hosts.insert(std::string(r.hostName));
    texts.insert(std::string(r.hostNameText));
    if (!s.cursor) break;  // the last record, its listing let go
  }
  EXPECT_EQ(hosts, (std::set<std::string>{"A long name.txt", "Дом.txt"}));
  EXPECT_EQ(texts, (std::set<std::string>{"A long name.txt", ""}));  // code page 437 has no Д
  std::string last(r.hostName);
  ASSERT_EQ(dos->remove(std::string("SUB\\") + r.name.str()), DosError::Ok);
  FindState again;
  FindRecord other;
  dos->findFirst("SUB\\*.*", 0, again, other);
  EXPECT_EQ(r.hostName, last);
}

// Each pair's aliases met, so the larger name of each took another; once
// the smaller goes the larger has the first alias again. A walk that
// removes each entry it is given (a directory being emptied) meets both
// orders, and the record of each entry names it as the directory names it
// then, however its neighbours' removal moved its alias.
TEST_F(SearchTest, AWalkThatRemovesWhatItFindsReachesEveryEntry) {
  const std::vector<std::string> pairs = {
      "file07402.txt", "file08816.txt", "file02179.txt", "file07261.txt", "file01377.txt", "file03645.txt",
      "file02994.txt", "file04813.txt", "file01121.txt", "file01191.txt", "file00550.txt", "file03580.txt",
      "file00529.txt", "file09858.txt", "file06879.txt", "file07381.txt", "file02626.txt", "file06066.txt",
      "file00578.txt", "file09873.txt", "file07103.txt", "file08638.txt", "file04220.txt", "file06304.txt",
      "file02441.txt", "file07431.txt", "file07587.txt", "file09448.txt", "file00538.txt", "file03872.txt",
      "file01643.txt", "file09629.txt", "file06175.txt", "file09298.txt", "file02506.txt", "file08926.txt",
      "file06364.txt", "file07694.txt", "file05939.txt", "file07052.txt", "file08912.txt", "file08968.txt",
      "file04281.txt", "file06325.txt", "file08163.txt", "file08747.txt", "file01361.txt", "file06108.txt",
      "file05824.txt", "file09742.txt", "file03013.txt", "file07102.txt", "file02250.txt", "file04395.txt",
      "file03028.txt", "file08607.txt"};
  tree.dir("flat");
  for (const std::string& name : pairs) tree.file("flat/" + name);
  boot();
  FindState s;
  FindRecord r;
  std::size_t removed = 0;
  for (DosError e = dos->findFirst("FLAT\\*.*", 0, s, r); ok(e); e = dos->findNext(s, r)) {
    EXPECT_EQ(dos->remove("FLAT\\" + r.name.str()), DosError::Ok) << r.hostName << " as " << r.name.str();
    ++removed;
  }
  EXPECT_EQ(removed, pairs.size());
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("flat")));
}

TEST_F(SearchTest, AnAbandonedSearchIsFine) {
  for (int i = 0; i < 10; ++i) tree.file("f" + std::to_string(i));
  boot();
  FindState s;
  FindRecord r;
  ASSERT_EQ(dos->findFirst("*.*", 0, s, r), DosError::Ok);
  // The state held the cursor; without one findNext reports the end instead of failing.
  s = FindState{};
  EXPECT_EQ(dos->findNext(s, r), DosError::NoMoreFiles);
  EXPECT_EQ(dos->findFirst("NOTHING.*", 0, s, r), DosError::NoMoreFiles);
}

// Large directories are read on more threads; what a search finds, and in
// which order, is the same as on one.
class ReadAheadTest : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    tree.dir("big");
    // Multiples of 3 get 8.3 names such as F3.TXT, the others long ones such as "Long file name
    // 4.text". Multiples of 11 become directories and skip the steps below. A file's size is its
    // number, so a record paired with the wrong name shows up in the comparison.
    for (int i = 0; i < 400; ++i) {
      std::string name =
          i % 3 ? "Long file name " + std::to_string(i) + ".text" : "F" + std::to_string(i) + ".TXT";
      if (i % 11 == 0) {
        tree.dir("big/" + name);
        continue;
      }
      tree.file("big/" + name, std::string(std::size_t(i), 'x'));
      if (i % 5 == 0) chmod(tree.path("big/" + name).c_str(), 0444);
      if (i % 13 == 0) {
        ASSERT_EQ(symlink(name.c_str(), tree.path("big/link" + std::to_string(i)).c_str()), 0);
      }
    }
    ASSERT_EQ(symlink("nowhere", tree.path("big/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.path("big/fifo").c_str(), 0644), 0);
    boot();
    // A multiple of 6 is also one of 3, so these names have the F form; multiples of 66 are
    // directories and are passed over.
    for (int i = 0; i < 400; i += 6) {  // stored bits on some of the 8.3 files
      if (i % 11 == 0) continue;
      ASSERT_EQ(dos->setAttributes("BIG\\F" + std::to_string(i) + ".TXT", attr::Hidden | attr::System),
                DosError::Ok)
          << i;
    }
  }
  // Holds the fields of a record by value; the defaulted comparison covers all of them, and
  // comparing vectors of these compares the order too.
  struct Found {
    std::string name;
    std::uint8_t attr;
    std::uint32_t time;
    std::int64_t size;
    bool link;
    friend bool operator==(const Found&, const Found&) = default;
  };
  std::vector<Found> search(const std::string& pattern, std::uint16_t attrs) {
    std::vector<Found> out;
    FindState s;
    FindRecord r;
    for (DosError e = dos->findFirst(pattern, attrs, s, r); ok(e); e = dos->findNext(s, r))
      out.push_back({r.name.str(), r.attr, r.time, r.size, r.link});
    return out;
  }
};

TEST_F(ReadAheadTest, ThreadsFindWhatOneFinds) {
  struct Case {
    const char* pattern;
    std::uint16_t attrs;
  };
  const Case cases[] = {{"BIG\\*.*", 0x37}, {"BIG\\*.*", 0x00}, {"BIG\\*.TXT", 0x06}, {"BIG\\L*.*", 0x10}};
  std::vector<std::vector<Found>> alone;
  // No listing is this long, so the searches that serve as the yardstick run without read-ahead
  // threads.
  readAheadFrom = SIZE_MAX;
  boot();
  for (const Case& c : cases) alone.push_back(search(c.pattern, c.attrs));
  ASSERT_GT(alone[0].size(), 400u);
  // Makes sure that stored bits do reach the records; otherwise the comparisons below could pass
  // without them.
  auto hidden =
      std::count_if(alone[0].begin(), alone[0].end(), [](const Found& f) { return f.attr & attr::Hidden; });
  EXPECT_GT(hidden, 10);
  readAheadFrom = 1;
  for (unsigned threads : {1u, 3u}) {
    readAheadThreads = threads;
    std::vector<std::vector<Found>> cold, warm;
    for (const Case& c : cases) {
      boot();  // nothing cached: each search reads every stored attribute
      cold.push_back(search(c.pattern, c.attrs));
    }
    // These searches follow one another without a boot between them, so they can use attributes
    // cached by earlier ones.
    for (const Case& c : cases) warm.push_back(search(c.pattern, c.attrs));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      EXPECT_EQ(cold[k], alone[k]) << threads << " " << cases[k].pattern << " " << cases[k].attrs;
      EXPECT_EQ(warm[k], alone[k]) << threads << " " << cases[k].pattern << " " << cases[k].attrs;
    }
  }
}

// A search that leaves the stored bits unread gives every entry with its
// size, time, type and mode as one that reads them; only the stored bits
// (here hidden and system) are missing. A search that could leave an entry
// out by them reads them anyway, and what was not read is not kept for
// the next search that reads them.
TEST_F(ReadAheadTest, ASearchCanLeaveTheStoredBitsUnread) {
  auto unread = [&](const std::string& pattern, std::uint16_t attrs) {
    std::vector<Found> out;
    FindState s;
    FindRecord r;
    for (DosError e = dos->findFirst(pattern, attrs, s, r, Dos::StoredBits::Unread); ok(e);
         e = dos->findNext(s, r))
      out.push_back({r.name.str(), r.attr, r.time, r.size, r.link});
    return out;
  };
  constexpr std::uint8_t kStored = attr::Hidden | attr::System | attr::Archive;
  for (std::size_t from : {SIZE_MAX, std::size_t(1)}) {
    readAheadFrom = from;
    readAheadThreads = 3;
    boot();
    std::vector<Found> quick = unread("BIG\\*.*", 0x37);
    std::vector<Found> full = search("BIG\\*.*", 0x37);
    ASSERT_EQ(quick.size(), full.size());
    int differ = 0;
    for (std::size_t k = 0; k < full.size(); ++k) {
      Found plain = full[k];
      plain.attr = std::uint8_t(plain.attr & ~kStored);
      Found got = quick[k];
      got.attr = std::uint8_t(got.attr & ~kStored);
      EXPECT_EQ(got, plain) << full[k].name;
      if (quick[k].attr != full[k].attr) ++differ;
      EXPECT_FALSE(quick[k].attr & attr::System && !(full[k].attr & attr::System)) << full[k].name;
    }
    EXPECT_GT(differ, 10) << "the stored hidden and system bits were read";
    EXPECT_EQ(search("BIG\\*.*", 0x37), full);
    boot();
    EXPECT_EQ(unread("BIG\\*.*", 0x00), search("BIG\\*.*", 0x00));
    EXPECT_EQ(unread("BIG\\*.TXT", 0x06).size(), search("BIG\\*.TXT", 0x06).size());
  }
}

TEST_F(ReadAheadTest, AnAbandonedSearchStopsItsThreads) {
  readAheadFrom = 1;
  readAheadThreads = 3;
  boot();
  // Each round drops its search one record later, after 1 to 20 records, so the threads are
  // stopped at different points of their work. Destroying the state must stop and join them, since
  // they use the cursor.
  for (int round = 0; round < 20; ++round) {
    FindState s;
    FindRecord r;
    ASSERT_EQ(dos->findFirst("BIG\\*.*", 0x37, s, r), DosError::Ok);
    for (int i = 0; i < round; ++i) ASSERT_EQ(dos->findNext(s, r), DosError::Ok);
  }  // each state goes with its threads
  EXPECT_GT(search("BIG\\*.*", 0x37).size(), 400u);
}

// A directory of many spans of read-ahead: the threads go on span after
// span as find next comes to them, and every record is what one search
// alone makes, also for a search abandoned half way through a span.
TEST_F(ReadAheadTest, ManySpansAheadFindWhatOneFinds) {
  tree.dir("huge");
  for (int i = 0; i < 7000; ++i) {
    std::string name = "huge/F" + std::to_string(i) + (i % 4 ? ".TXT" : " long.text");
    tree.file(name, std::string(std::size_t(i % 97), 'y'));
    if (i % 7 == 0) chmod(tree.path(name).c_str(), 0444);
  }
  readAheadFrom = SIZE_MAX;
  boot();
  std::vector<Found> alone = search("HUGE\\*.*", 0x37), alsoAlone = search("HUGE\\F1*.TXT", 0x37);
  ASSERT_EQ(alone.size(), 7002u);
  readAheadFrom = 1;
  readAheadThreads = 3;
  boot();
  EXPECT_EQ(search("HUGE\\*.*", 0x37), alone);
  EXPECT_EQ(search("HUGE\\F1*.TXT", 0x37), alsoAlone);
  FindState s;
  FindRecord r;
  ASSERT_EQ(dos->findFirst("HUGE\\*.*", 0x37, s, r), DosError::Ok);
  for (int i = 0; i < 3500; ++i) ASSERT_EQ(dos->findNext(s, r), DosError::Ok);
  EXPECT_EQ(r.name.str(), alone[3500].name);
}

}  // namespace
}  // namespace kd::testing_dos
