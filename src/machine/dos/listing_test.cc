#include "machine/dos/listing.h"

#include <cctype>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <time.h>

#include "machine/dos/dos_fixture.h"
#include "machine/dos/local_file_system.h"

namespace kd::testing_dos {
namespace {

class ListingCacheTest : public DosTest {};

// The names the machine makes itself go into its cached listing one by
// one, in place while nothing else holds it: every short name and alias
// comes out as a fresh read of the directory gives it.
TEST_F(ListingCacheTest, NamesMadeOneByOneGetTheNamesAFreshReadGives) {
  tree.dir("FILL");
  tree.file("FILL/FIRST.TXT");
  tree.file("FILL/a long first name.txt");
  boot();
  ASSERT_EQ(nameSet("C:\\FILL\\*.*").size(), 4u);  // with "." and ".."
  for (int i = 0; i < 300; ++i) {
    std::uint16_t h = 0;
    ASSERT_EQ(dos->create("C:\\FILL\\F" + std::to_string(i) + ".DAT", 0, h), DosError::Ok) << i;
    ASSERT_EQ(dos->close(h), DosError::Ok);
    ASSERT_EQ(dos->longMakeDir("C:\\FILL\\directory with a long name " + std::to_string(i)), DosError::Ok)
        << i;
    if (i % 50 == 0) {
      EXPECT_EQ(nameSet("C:\\FILL\\*.*").size(), std::size_t(4 + 2 * (i + 1))) << i;
    }
  }
  auto made = names("C:\\FILL\\*.*");
  std::set<std::string> madeSet(made.begin(), made.end());
  EXPECT_EQ(madeSet.size(), made.size());  // unique
  boot();
  EXPECT_EQ(madeSet, nameSet("C:\\FILL\\*.*"));
  EXPECT_EQ(madeSet.size(), 604u);
}

// A directory a copy fills is asked for long names at every file: once
// its long names are indexed, each name made is found by its long name at
// once, in any case, as the host name it has.
TEST_F(ListingCacheTest, NamesMadeOneByOneAreFoundByTheirLongNamesAtOnce) {
  tree.dir("FILL");
  tree.file("FILL/a long first name.txt");
  boot();
  std::uint8_t a = 0;
  ASSERT_EQ(dos->getAttributes("C:\\FILL\\A LONG FIRST NAME.TXT", a), DosError::Ok);  // the index is made
  auto upper = [](std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  for (int i = 0; i < 50; ++i) {
    std::string name = "a long name number " + std::to_string(i);
    ASSERT_EQ(dos->longMakeDir("C:\\FILL\\" + name), DosError::Ok) << name;
    EXPECT_EQ(dos->getAttributes("C:\\FILL\\" + upper(name), a), DosError::Ok) << name;
  }
  std::string host;
  ASSERT_EQ(dos->hostNameOf("C:\\FILL\\A LONG NAME NUMBER 7", host), DosError::Ok);
  EXPECT_EQ(host, "a long name number 7");
}

// A directory a copy fills is asked for host names again and again: once
// indexed, every name made in it is found, and no other.
TEST_F(ListingCacheTest, ADirectoryFilledByNamedCopiesFindsEveryNameItHolds) {
  tree.dir("SRC");
  tree.dir("FILL");
  for (int i = 0; i < 300; ++i) tree.file("SRC/file number " + std::to_string(i) + ".txt");
  boot();
  std::vector<std::string> sources;
  for (const std::string& n : names("C:\\SRC\\*.*"))
    if (n != "." && n != "..") sources.push_back("C:\\SRC\\" + n);
  ASSERT_EQ(sources.size(), 300u);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& source : sources) {
      std::uint16_t in = 0, out = 0;
      ASSERT_EQ(dos->open(source, open_mode::Read, in), DosError::Ok) << source;
      DosText made;
      DosError e = dos->createNamed("C:\\FILL", in, out, made);
      EXPECT_EQ(e, round == 0 ? DosError::Ok : DosError::FileExists) << source << " round " << round;
      if (ok(e)) dos->close(out);
      dos->close(in);
    }
  }
  EXPECT_EQ(nameSet("C:\\FILL\\*.*").size(), 302u);
  for (int i = 0; i < 300; ++i)
    EXPECT_TRUE(std::filesystem::exists(tree.path("FILL/file number " + std::to_string(i) + ".txt")));
}

// A directory read within a second of a change is read again at the next
// look, unless the kernel's clock, which stamps every change, had already
// moved past the stamp: then the listing is kept, and a change after the
// read still moves the stamp and is seen.
class ListingCacheStamps : public ListingCacheFixture {};

TEST_F(ListingCacheStamps, AListingReadOnceTheClockMovedOnIsKeptAndTheNextChangeSeen) {
  tree.dir("D");
  tree.file("D/A.TXT");
  std::string dir = tree.path("D");
  dos_detail::DirStamp s;
  ASSERT_TRUE(dos_detail::stampOf(dir, s));
  timespec t{};
  for (int i = 0; i < 500; ++i) {  // a few milliseconds: a tick of the kernel's clock
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    if (dos_detail::nanos(t) >= std::max(s.mtime, s.ctime) + 2'000'000) break;
    usleep(1000);
  }
  ASSERT_TRUE(cache.get(dir));
  std::size_t reads = cache.reads();
  ASSERT_TRUE(cache.get(dir));
  struct statfs fs {};
  ASSERT_EQ(statfs(dir.c_str(), &fs), 0);
  if (!dos_detail::isLocalFileSystem(fs))
    GTEST_SKIP() << "the temporary directory is not on a local file system";
  if (s.mtime % 1'000'000 == 0 || s.ctime % 1'000'000 == 0)
    GTEST_SKIP() << "the file system stamps changes in whole milliseconds";
  if (dos_detail::nanos(t) - std::max(s.mtime, s.ctime) >= 900'000'000)
    GTEST_SKIP() << "the machine was too busy: the read came almost a second after the change";
  EXPECT_EQ(cache.reads(), reads);
  tree.file("D/B.TXT");
  auto l = cache.get(dir);
  ASSERT_TRUE(l);
  EXPECT_GE(l->findHost("B.TXT"), 0);
  EXPECT_EQ(cache.reads(), reads + 1);
}

// Listings beyond those that may hold their directories open (a quarter
// of the descriptors a process may open, 256 at the fewest) are kept
// without their watches: a tree walked again (a copy after its count) is
// not read again, and a change another program makes in one of them
// still moves its stamp and is seen.
TEST_F(ListingCacheStamps, ListingsBeyondTheDirectoriesHeldOpenAreKeptByTheirStamps) {
  constexpr int kDirs = 300;
  std::vector<std::string> dirs;
  tree.dir("T");
  for (int i = 0; i < kDirs; ++i) {
    std::string d = "T/D" + std::to_string(i);
    tree.dir(d);
    tree.file(d + "/F.TXT");
    dirs.push_back(tree.path(d));
  }
  dos_detail::DirStamp s;
  ASSERT_TRUE(dos_detail::stampOf(dirs.back(), s));
  timespec t{};
  for (int i = 0; i < 500; ++i) {  // a tick of the kernel's clock past the last change
    clock_gettime(CLOCK_REALTIME_COARSE, &t);
    if (dos_detail::nanos(t) >= std::max(s.mtime, s.ctime) + 2'000'000) break;
    usleep(1000);
  }
  struct statfs fs {};
  ASSERT_EQ(statfs(dirs[0].c_str(), &fs), 0);
  if (!dos_detail::isLocalFileSystem(fs))
    GTEST_SKIP() << "the temporary directory is not on a local file system";
  if (s.mtime % 1'000'000 == 0 || s.ctime % 1'000'000 == 0)
    GTEST_SKIP() << "the file system stamps changes in whole milliseconds";
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  rlimit fewer = was;
  fewer.rlim_cur = std::min<rlim_t>(was.rlim_cur, 1024);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &fewer), 0);
  dos_detail::ListingCache small(cp, watch);  // holds 256 open
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &was), 0);
  for (const std::string& d : dirs) ASSERT_TRUE(small.get(d)) << d;
  std::size_t reads = small.reads();
  EXPECT_EQ(reads, std::size_t(kDirs));
  for (int round = 0; round < 2; ++round)
    for (const std::string& d : dirs) {
      auto l = small.get(d);
      ASSERT_TRUE(l) << d;
      EXPECT_GE(l->findHost("F.TXT"), 0) << d;
    }
  EXPECT_EQ(small.reads(), reads);
  tree.file("T/D0/G.TXT");  // D0 is among the oldest: kept without its watch
  auto l = small.get(dirs[0]);
  ASSERT_TRUE(l);
  EXPECT_GE(l->findHost("G.TXT"), 0);
  EXPECT_EQ(small.reads(), reads + 1);
}

// A directory large enough that its names fill many blocks, of every
// length a host name can have, some of them converted apart: each name
// comes out once, with its type, and is found by its host name.
class ListingCacheLarge : public ListingCacheFixture {
 protected:
  // A directory as a cache of its own, with a watch of its own, reads it.
  struct FreshRead {
    dos_detail::DirWatch watch;
    dos_detail::ListingCache cache;
    std::shared_ptr<const dos_detail::Listing> listing;
    FreshRead(const dos_detail::CodePage& cp, const std::string& dir)
        : cache(cp, watch), listing(cache.get(dir)) {}
  };
  // Each name still there, by its host name, with its short name.
  static std::map<std::string, std::string> shortNames(const dos_detail::Listing& l) {
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < l.names.size(); ++i)
      if (!l.names[i].gone) out[std::string(l.host(i))] = l.names[i].shortName.str();
    return out;
  }
};

TEST_F(ListingCacheLarge, EveryNameOfALargeDirectoryComesOutOnceWithItsType) {
  tree.dir("D");
  std::map<std::string, bool> made;  // name -> a directory
  for (int i = 0; i < 12'000; ++i) {
    std::string name = std::to_string(i) + "_";
    name.resize(1 + std::size_t(i * 37) % 255, i % 3 == 0 ? 'x' : 'Y');
    if (name.size() < 6) name = "n" + std::to_string(i);
    if (i % 101 == 0 && name.size() < 250) name += "\xc3\xa9";  // converted apart
    bool dir = i % 500 == 0;
    if (dir)
      tree.dir("D/" + name);
    else
      tree.file("D/" + name);
    made[name] = dir;
  }
  auto l = cache.get(tree.path("D"));
  ASSERT_TRUE(l);
  ASSERT_EQ(l->names.size(), made.size());
  std::map<std::string, bool> listed;
  for (std::size_t i = 0; i < l->names.size(); ++i)
    listed[std::string(l->host(i))] = l->names[i].type() == DT_DIR;
  EXPECT_EQ(listed, made);
  for (const auto& [name, dir] : made) EXPECT_GE(l->findHost(name), 0) << name;
  for (std::size_t i = 0; i < l->names.size(); ++i) {
    std::string text;
    ASSERT_TRUE(cp.fromHost(l->host(i), text)) << l->host(i);
    EXPECT_EQ(l->text(i), text) << l->host(i);
  }
}

// Names added to a listing that an older copy still shares go where the
// copy never looks: each listing keeps the names it had, with their bytes.
TEST_F(ListingCacheLarge, NamesAddedBesideAHeldCopyLeaveItsNamesAsTheyWere) {
  auto nameOf = [](const char* kind, int i) {
    return std::string(kind) + " name " + std::to_string(i) + (i % 2 ? "\xc3\xa9" : "") + ".txt";
  };
  tree.dir("D");
  for (int i = 0; i < 40; ++i) tree.file("D/" + nameOf("old", i));
  std::string dir = tree.path("D");
  auto held = cache.get(dir);
  ASSERT_TRUE(held);
  std::vector<std::shared_ptr<const dos_detail::Listing>> kept = {held};
  for (int i = 0; i < 3000; ++i) {
    tree.file("D/" + nameOf("new", i));
    auto now = cache.added(dir, nameOf("new", i), DT_REG);
    ASSERT_TRUE(now) << i;
    if (i % 500 == 0) kept.push_back(now);  // held: the next name goes into a copy
  }
  kept.push_back(cache.get(dir));
  ASSERT_TRUE(kept.back());
  EXPECT_EQ(kept.back()->names.size(), 3040u);
  EXPECT_EQ(held->names.size(), 40u);
  for (const auto& l : kept) {
    for (std::size_t i = 0; i < l->names.size(); ++i) {
      std::string text;
      ASSERT_TRUE(cp.fromHost(l->host(i), text));
      EXPECT_EQ(l->text(i), text);
      EXPECT_EQ(l->findHost(l->host(i)), long(i));
    }
  }
  for (int i = 0; i < 3000; i += 7) EXPECT_GE(kept.back()->findHost(nameOf("new", i)), 0) << i;
}

// A directory emptied name by name, as a removal walks it while its search
// holds the listing it began with: the cached listing takes each removal
// in place (it is copied once, not once a name, and seldom read again),
// and after every step its names and short names are those a fresh read
// of the directory gives. The held listing keeps every name it had.
TEST_F(ListingCacheLarge, NamesRemovedOneByOneLeaveTheNamesAFreshReadGives) {
  tree.dir("D");
  std::vector<std::string> made;
  for (int i = 0; i < 600; ++i) {
    made.push_back("F" + std::to_string(i) + ".TXT");             // kept as they are
    made.push_back("lower" + std::to_string(i) + ".dat");         // kept, upper-cased
    made.push_back("a long name " + std::to_string(i) + ".txt");  // aliases
    made.push_back("samelead" + std::to_string(i) + ".jpeg");     // aliases that collide now and then
  }
  for (int i = 0; i < 20; ++i) {  // case twins
    made.push_back("TWIN" + std::to_string(i) + ".TXT");
    made.push_back("twin" + std::to_string(i) + ".txt");
  }
  for (const std::string& n : made) tree.file("D/" + n);
  std::string dir = tree.path("D");
  auto held = cache.get(dir);
  ASSERT_TRUE(held);
  std::size_t reads = cache.reads();
  std::vector<std::string> order;
  for (std::size_t i = 0; i < held->names.size(); ++i) order.push_back(std::string(held->host(i)));
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::filesystem::remove(dir + "/" + order[k]);
    cache.removed(dir, order[k]);
    if (k % 97 != 0 && k + 1 != order.size()) continue;
    auto now = cache.get(dir);
    ASSERT_TRUE(now);
    FreshRead fresh(cp, dir);
    const auto& read = fresh.listing;
    ASSERT_TRUE(read);
    ASSERT_EQ(shortNames(*now), shortNames(*read)) << "after removing " << k + 1;
    EXPECT_LT(now->findHost(order[k]), 0);
    for (std::size_t i = 0; i < read->names.size(); ++i)
      EXPECT_EQ(now->find(read->names[i].shortName.view(), cp), now->findHost(read->host(i)))
          << read->host(i);
  }
  EXPECT_LT(cache.reads() - reads, order.size() / 20);  // not read again for every name
  EXPECT_EQ(held->names.size(), made.size());
  EXPECT_EQ(held->goneCount, 0u);
}

// Names whose first aliases clash, and names whose first alias is the
// second or third of another's, and names that are such an alias as they
// stand: taking one in or away moves other aliases on, or back.
std::vector<std::string> clashingNames(const dos_detail::CodePage& cp, std::size_t groups) {
  auto alias = [&](const std::string& host, std::uint32_t salt) {
    return dos_detail::makeAlias(host, host, true, salt, cp).str();
  };
  std::vector<std::string> pool;
  std::map<std::string, std::vector<std::string>> byFirst;
  for (int i = 0; i < 200'000; ++i) {
    pool.push_back("longname_with_same_prefix_" + std::to_string(i) + ".dat");
    byFirst[alias(pool.back(), 0)].push_back(pool.back());
  }
  std::set<std::string> chosen;
  std::size_t found = 0;
  for (const std::string& p : pool) {
    const auto& group = byFirst[alias(p, 0)];
    if (group.size() < 2 || group.front() != p) continue;
    for (const std::string& member : group) {
      chosen.insert(member);
      for (std::uint32_t salt = 1; salt <= 2; ++salt) {
        auto next = byFirst.find(alias(member, salt));
        if (next != byFirst.end()) chosen.insert(next->second.begin(), next->second.end());
      }
    }
    if (found % 8 == 0) chosen.insert(alias(p, 0));  // a name kept as it is, before every alias
    if (++found == groups) break;
  }
  for (int i = 0; i < 40; ++i) chosen.insert("plain" + std::to_string(i) + ".txt");
  return {chosen.begin(), chosen.end()};
}

// Names whose aliases clash come and go in any order, as a copy and a
// move into and out of the directory bring them: the listing takes each
// in place, and after every step every name has the short name a fresh
// read of the directory gives it, and is found by it. Listings held
// while it changes keep what they had.
TEST_F(ListingCacheLarge, ClashingAliasesComingAndGoingGetTheNamesAFreshReadGives) {
  std::vector<std::string> all = clashingNames(cp, 120);
  ASSERT_GT(all.size(), 300u);
  tree.dir("D");
  std::string dir = tree.path("D");
  std::set<std::string> there;
  for (std::size_t i = 0; i < all.size(); i += 2) tree.file("D/" + all[i]), there.insert(all[i]);
  ASSERT_TRUE(cache.get(dir));
  std::size_t reads = cache.reads();
  std::vector<std::pair<std::shared_ptr<const dos_detail::Listing>, std::map<std::string, std::string>>> held;
  std::mt19937 random(25);
  std::size_t moved = 0;  // short names a step changed beside its own name's
  std::map<std::string, std::string> before = shortNames(*cache.get(dir));
  constexpr int kSteps = 1500;
  for (int step = 0; step < kSteps; ++step) {
    const std::string& name = all[random() % all.size()];
    // Emptied at times, down to a few names, and filled again.
    bool emptying = (step / 300) % 2 == 1;
    if (there.count(name) && (emptying || random() % 3 == 0)) {
      std::filesystem::remove(dir + "/" + name);
      cache.removed(dir, name);
      there.erase(name);
    } else if (!there.count(name) && !emptying) {
      tree.file("D/" + name);
      cache.added(dir, name, DT_REG);
      there.insert(name);
    } else {
      continue;
    }
    auto now = cache.get(dir);
    ASSERT_TRUE(now);
    FreshRead fresh(cp, dir);
    const auto& read = fresh.listing;
    ASSERT_TRUE(read);
    std::map<std::string, std::string> after = shortNames(*now);
    ASSERT_EQ(after, shortNames(*read)) << "step " << step << ": " << name;
    for (std::size_t i = 0; i < read->names.size(); ++i)
      ASSERT_EQ(now->find(read->names[i].shortName.view(), cp), now->findHost(read->host(i)))
          << read->host(i);
    for (const auto& [host, alias] : after)
      if (host != name && before.count(host) && before[host] != alias) ++moved;
    before = std::move(after);
    if (step % 100 == 0) held.emplace_back(now, before);  // the next step changes a copy
  }
  EXPECT_GT(moved, 20u);  // the steps did move aliases
  EXPECT_LT(cache.reads() - reads, std::size_t(kSteps / 50));
  for (const auto& [l, names] : held) EXPECT_EQ(shortNames(*l), names);
}

// A copy makes each file as a work file and then gives it its name: one
// name made and taken away again and again, beside names that stay. The
// listing keeps up in place, read again only where a new alias met one
// it holds, its slots no more than twice the names it holds, and every
// name it holds is found with the short name a fresh read gives.
TEST_F(ListingCacheLarge, AWorkFileMadeAndRenamedAgainAndAgainKeepsTheListingInPlace) {
  tree.dir("D");
  std::string dir = tree.path("D");
  ASSERT_TRUE(cache.get(dir));
  std::size_t reads = cache.reads();
  for (int i = 0; i < 5000; ++i) {
    tree.file("D/!zorva!.bin");
    if (!cache.added(dir, "!zorva!.bin", DT_REG)) {
      ASSERT_TRUE(cache.get(dir)) << i;
    }
    std::string name = "copied file " + std::to_string(i) + ".dat";
    std::filesystem::rename(dir + "/!zorva!.bin", dir + "/" + name);
    cache.removed(dir, "!zorva!.bin");
    if (!cache.added(dir, name, DT_REG)) {
      ASSERT_TRUE(cache.get(dir)) << i;
    }
  }
  auto l = cache.get(dir);
  ASSERT_TRUE(l);
  EXPECT_LT(cache.reads() - reads, 100u);
  EXPECT_LE(l->names.size(), 2 * (l->names.size() - l->goneCount) + 64);
  EXPECT_LT(l->findHost("!zorva!.bin"), 0);
  for (int i = 0; i < 5000; i += 13)
    EXPECT_GE(l->findHost("copied file " + std::to_string(i) + ".dat"), 0) << i;
  FreshRead fresh(cp, dir);
  const auto& read = fresh.listing;
  ASSERT_TRUE(read);
  for (std::size_t i = 0; i < read->names.size(); ++i) {
    long at = l->findHost(read->host(i));
    ASSERT_GE(at, 0) << read->host(i);
    EXPECT_EQ(l->names[std::size_t(at)].shortName, read->names[i].shortName) << read->host(i);
  }
}

// A copy over files that are there puts each work file in place of one:
// the name replaced stays, the work file's goes, and the listing keeps up
// without being read again.
TEST_F(ListingCacheLarge, WorkFilesRenamedOntoFilesThereKeepTheListing) {
  tree.dir("D");
  for (int i = 0; i < 300; ++i) tree.file("D/file " + std::to_string(i) + ".dat");
  std::string dir = tree.path("D");
  ASSERT_TRUE(cache.get(dir));
  std::size_t reads = cache.reads();
  for (int i = 0; i < 300; ++i) {
    tree.file("D/!zorva!.bin");
    ASSERT_TRUE(cache.added(dir, "!zorva!.bin", DT_REG)) << i;
    std::string name = "file " + std::to_string(i) + ".dat";
    std::filesystem::rename(dir + "/!zorva!.bin", dir + "/" + name);
    cache.removed(dir, "!zorva!.bin");
    cache.replaced(dir, name);
  }
  auto l = cache.get(dir);
  ASSERT_TRUE(l);
  EXPECT_EQ(cache.reads(), reads);
  EXPECT_LT(l->findHost("!zorva!.bin"), 0);
  EXPECT_EQ(l->names.size() - l->goneCount, 300u);
  tree.file("D/another.txt");  // another program's name still shows
  auto seen = cache.get(dir);
  ASSERT_TRUE(seen);
  EXPECT_GE(seen->findHost("another.txt"), 0);
}

}  // namespace
}  // namespace kd::testing_dos
