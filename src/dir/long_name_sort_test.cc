// The long-name view's sort of a loaded window against the order it
// promises: directories first, then names without regard to case, the
// exact bytes between names equal so; ascending and descending.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dir/dir_test_fixture.h"
#include "machine/dos/dos.h"

namespace kd {
namespace {

using dirtest::DirTest;

struct Named {
  bool dir;
  std::string host;
};

class LongNameSort : public DirTest {
 protected:
  // Names that share their first eight bytes and more, case twins, names
  // that are the start of others, bytes beyond ASCII, directories.
  std::vector<Named> made() {
    return {{false, "prefix0001b.txt"},
            {false, "Prefix0001a.txt"},
            {false, "PREFIX0001c.txt"},
            {false, "prefix00"},
            {false, "prefix000"},
            {false, "Prefix0"},
            {false, "alpha"},
            {false, "Alpha"},
            {false, "ALPHA"},
            {false, "\xC3\xA9t\xC3\xA9.txt"},
            {false, "Zeta long name.txt"},
            {false, "b"},
            {true, "dir_b"},
            {true, "Dir_a"},
            {true, "DIR_A2"},
            {false, "prefix0001B.txt"},
            {false, "0123456789abcdef"},
            {false, "0123456789ABCDEG"}};
  }
  std::vector<std::string> shown(const char* order) {
    start([order](Settings& s) {
      s.options[opt::SortOrder] = order;
      s.switches[sw::LongNameView] = 1;
    });
    load(kWindow1, "C:\\SUB\\");
    std::vector<std::string> out;
    const HostNames& names = filer().listings().hostNamesOf(kWindow1).names;
    for (int k = 1; k <= listing(kWindow1).count; ++k) {
      const FileEntry& e = entry(kWindow1, k);
      if (names.has(e.hostName)) out.push_back(std::string(names.host(e.hostName)));
    }
    return out;
  }
  std::vector<std::string> expected(bool descending) {
    std::vector<Named> all = made();
    std::sort(all.begin(), all.end(), [descending](const Named& a, const Named& b) {
      if (a.dir != b.dir) return a.dir;
      std::string fa = Dos::foldedHostName(a.host), fb = Dos::foldedHostName(b.host);
      bool less = fa != fb ? fa < fb : a.host < b.host;
      bool more = fa != fb ? fb < fa : b.host < a.host;
      return descending ? more : less;
    });
    std::vector<std::string> out;
    for (const Named& n : all) out.push_back(n.host);
    return out;
  }
};

TEST_F(LongNameSort, FoldedNamesThenTheirBytesBothWays) {
  for (const Named& n : made()) {
    if (n.dir)
      makeDir("c/SUB/" + n.host);
    else
      makeFile("c/SUB/" + n.host);
  }
  EXPECT_EQ(shown("VDf"), expected(false));
  EXPECT_EQ(shown("VDF"), expected(true));
}

}  // namespace
}  // namespace kd
