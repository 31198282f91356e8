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
  while (ok(dos->findNext(s, r))) {
  }
  EXPECT_EQ(dos->searchesStarted(), 1u);
  dos->findFirst("NOSUCH\\*.*", 0x37, s, r);
  EXPECT_EQ(dos->searchesStarted(), 2u);
}

TEST_F(SearchTest, AttributeRulesOfTheSearch) {
  tree.dir("sub");
  tree.file("sub/plain.txt");
  tree.file("sub/.hidden");
  tree.dir("sub/inner");
  ASSERT_EQ(mkfifo(tree.path("sub/fifo").c_str(), 0644), 0);
  boot();
  struct Case { std::uint16_t attrs; std::set<std::string> expected; };
  auto all = names("SUB\\*.*", 0x3F);
  std::string hidden = *std::find_if(all.begin(), all.end(),
                                     [](const std::string& n) { return n.find('~') != std::string::npos; });
  for (const auto& c : std::vector<Case>{
           {0x00, {"PLAIN.TXT"}},
           {0x01, {"PLAIN.TXT"}},
           {0x02, {"PLAIN.TXT", hidden}},
           {0x04, {"PLAIN.TXT", "FIFO"}},
           {0x10, {".", "..", "PLAIN.TXT", "INNER"}},
           {0x08, {}},
           {0x37, {".", "..", "PLAIN.TXT", "INNER", "FIFO", hidden}}}) {
    EXPECT_EQ(nameSet("SUB\\*.*", c.attrs), c.expected) << std::hex << c.attrs;
  }
}

TEST_F(SearchTest, TheVolumeLabelOnlyInARoot) {
  tree.file("file.txt");
  tree.dir("dir");
  boot();
  auto all = names("C:\\*.*", 0x3F);
  ASSERT_FALSE(all.empty());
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
  FindRecord r = record("a long name.text");
  EXPECT_NE(r.name.str().find('~'), std::string::npos);
  EXPECT_EQ(record(r.name.str()).name, r.name);
}

TEST_F(SearchTest, SymbolicLinksListWithTheirTargetsAttributes) {
  tree.file("target.txt", "12345");
  ASSERT_EQ(symlink("target.txt", tree.path("link.txt").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", tree.path("dangling").c_str()), 0);
  boot();
  FindRecord link = record("LINK.TXT");
  EXPECT_TRUE(link.link);
  EXPECT_EQ(link.size, 5);
  FindRecord dangling = record("DANGLING");
  EXPECT_TRUE(dangling.link);
  EXPECT_EQ(dangling.attr & attr::Directory, 0);
}

TEST_F(SearchTest, AnAbandonedSearchIsFine) {
  for (int i = 0; i < 10; ++i) tree.file("f" + std::to_string(i));
  boot();
  FindState s;
  FindRecord r;
  ASSERT_EQ(dos->findFirst("*.*", 0, s, r), DosError::Ok);
  s = FindState{};
  EXPECT_EQ(dos->findNext(s, r), DosError::NoMoreFiles);
  EXPECT_EQ(dos->findFirst("NOTHING.*", 0, s, r), DosError::NoMoreFiles);
}

}  // namespace
}  // namespace kd::testing_dos
