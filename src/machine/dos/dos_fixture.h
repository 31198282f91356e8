// A temporary host tree and a Dos over it, for the tests of this folder.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <set>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "machine/dos/dir_watch.h"
#include "machine/dos/dos.h"
#include "machine/dos/listing.h"

namespace kd::testing_dos {

// Gives tests a throwaway host directory and a Dos whose drive C is that directory. A test fills
// the tree through the host calls, sets the option fields it wants changed, calls boot, and then
// looks at the result through DOS searches and reads. Nothing boots by itself, so dos is null
// until that call. A second fixture leaves Dos out and puts a listing cache straight over the
// tree.
class TempTree {
 public:
  TempTree() {
    char name[] = "/tmp/kd-dos-XXXXXX";
    root_ = mkdtemp(name);
  }
  ~TempTree() {
    chmodAll();
    // FTW_DEPTH visits a directory after its contents, so remove finds it empty; FTW_PHYS removes
    // a link itself and not what it points to.
    nftw(
        root_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  void file(const std::string& rel, const std::string& content = "") const {
    int fd = ::open(path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_GE(fd, 0) << rel;
    ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
  }
  void dir(const std::string& rel) const { ASSERT_EQ(mkdir(path(rel).c_str(), 0755), 0) << rel; }
  bool exists(const std::string& rel) const {
    struct stat st {};
    // lstat makes a dangling link count as existing.
    return lstat(path(rel).c_str(), &st) == 0;
  }

 private:
  void chmodAll() {  // read-only directories made by a test must still go
    nftw(
        root_.c_str(),
        [](const char* p, const struct stat* st, int type, FTW*) {
          // Directories come as FTW_D only because FTW_DEPTH is not given here; with it they would
          // be FTW_DP.
          if (type == FTW_D) chmod(p, st->st_mode | S_IRWXU);
          return 0;
        },
        16, FTW_PHYS);
  }
  std::string root_;
};

class DosTest : public ::testing::Test {
 protected:
  void boot(int codePage = 437) {
    // The old Dos ends before its successor is built over the same memory.
    dos.reset();
    DosOptions o;
    o.drives['C'] = tree.root();
    o.codePage = codePage;
    o.hostCwd = tree.root();
    o.environment = environment;
    o.extendedAttributes = xattrs;
    o.memoryKiB = memoryKiB;
    o.readAheadFrom = readAheadFrom;
    o.readAheadThreads = readAheadThreads;
    // Applied after C is set, so an entry for C replaces the tree.
    for (auto& [k, v] : extraDrives) o.drives[k] = v;
    dos = std::make_unique<Dos>(memory, o);
  }
  void SetUp() override {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer)) startCwd_ = buffer;
  }
  void TearDown() override {
    dos.reset();
    // Dos moves the process into its current directory, so leave the tree before it is removed.
    if (!startCwd_.empty()) (void)!chdir(startCwd_.c_str());
  }
  // Names found by a search, in order.
  std::vector<std::string> names(const std::string& pattern, std::uint16_t attrs = attr::AnyEntry) {
    std::vector<std::string> out;
    FindState s;
    FindRecord r;
    for (DosError e = dos->findFirst(pattern, attrs, s, r); ok(e); e = dos->findNext(s, r))
      out.push_back(r.name.str());
    return out;
  }
  std::set<std::string> nameSet(const std::string& pattern, std::uint16_t attrs = attr::AnyEntry) {
    auto v = names(pattern, attrs);
    return {v.begin(), v.end()};
  }
  FindRecord record(const std::string& pattern, std::uint16_t attrs = attr::AnyEntry) {
    FindState s;
    FindRecord r;
    EXPECT_EQ(dos->findFirst(pattern, attrs, s, r), DosError::Ok) << pattern;
    return r;
  }
  std::string readAll(const std::string& path) {
    std::uint16_t h = 0;
    if (!ok(dos->open(path, open_mode::Read, h))) return "<open failed>";
    // One read of at most 65536 bytes: a longer file comes back cut.
    std::string out(65536, '\0');
    std::size_t got = 0;
    dos->read(h, out.data(), out.size(), got);
    dos->close(h);
    out.resize(got);
    return out;
  }

  TempTree tree;
  Memory memory;
  std::unique_ptr<Dos> dos;
  std::vector<std::pair<std::string, std::string>> environment;
  std::map<char, std::string> extraDrives;
  bool xattrs = true;
  // Zero gives 640 - 100 = 540 KiB; above 636 is cut to 636.
  unsigned memoryKiB = 0;
  std::size_t readAheadFrom = DosOptions().readAheadFrom;
  unsigned readAheadThreads = DosOptions().readAheadThreads;

 private:
  std::string startCwd_;
};

// A listing cache alone over a temporary tree, with the kernel's watch.
class ListingCacheFixture : public ::testing::Test {
 protected:
  TempTree tree;
  dos_detail::CodePage cp{437};
  // Declared before the cache, which is built from cp and watch.
  dos_detail::DirWatch watch;
  dos_detail::ListingCache cache{cp, watch};
};

}  // namespace kd::testing_dos
