#include "machine/dos/short_names.h"

#include <algorithm>
#include <map>
#include <random>

#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

using dos_detail::CodePage;
using dos_detail::NameSlot;

// narrowCells: the table is wide above so many cells.
std::map<std::string, std::string> aliases(const std::vector<std::string>& hosts, const CodePage& cp,
                                           std::size_t narrowCells = dos_detail::ShortTable::kNarrowCells) {
  std::vector<NameSlot> slots;
  dos_detail::NameBytes bytes;  // each host name, then its code-page form
  for (const std::string& host : hosts) {
    std::string text;
    bool textOk = cp.fromHost(host, text);
    slots.emplace_back(*bytes.keep(NameSlot::apartForms(host, text)), host.size(), textOk, true, 0);
  }
  dos_detail::ShortTable table(narrowCells);
  dos_detail::assignShortNames(slots, bytes, cp, table);
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    out[std::string(slots[i].host(bytes))] = slots[i].shortName.str();
    if (!slots[i].shortName.empty()) {
      EXPECT_EQ(table.lookup(slots[i].shortName), long(i)) << slots[i].shortName.str();
    }
  }
  return out;
}

// The length of a short name is where its zeros start, at every length
// and with bytes of every kind before them.
TEST(ShortNames, AShortNameKnowsItsLength) {
  const std::string bytes = "ABCDEFGH.\x81\xFF~";
  for (std::size_t n = 0; n <= 12; ++n) {
    dos_detail::ShortName name(std::string_view(bytes).substr(0, n));
    EXPECT_EQ(name.size(), n);
    EXPECT_EQ(name.view(), std::string_view(bytes).substr(0, n));
    EXPECT_EQ(name.empty(), n == 0);
  }
  EXPECT_EQ(dos_detail::ShortName("NAME.EXTENSION").size(), 12u);  // cut on store
}

TEST(ShortNames, ValidNamesKeepThemselvesUpperCased) {
  CodePage cp(437);
  auto a = aliases({"readme.txt", "MAKEFILE", "a.b", "x-y_z!.(1)", "caf\xc3\xa9.txt"}, cp);
  EXPECT_EQ(a["readme.txt"], "README.TXT");
  EXPECT_EQ(a["MAKEFILE"], "MAKEFILE");
  EXPECT_EQ(a["a.b"], "A.B");
  EXPECT_EQ(a["x-y_z!.(1)"], "X-Y_Z!.(1)");
  EXPECT_EQ(a["caf\xc3\xa9.txt"], "CAF\x90.TXT");  // e acute becomes its capital in 437
}

TEST(ShortNames, AliasesHaveSambasShape) {
  CodePage cp(437);
  auto a = aliases({"a long file name.html", ".bashrc", "x"}, cp);
  const std::string& alias = a["a long file name.html"];
  ASSERT_EQ(alias.size(), 12u);
  EXPECT_EQ(alias.substr(0, 3), "ALO");
  EXPECT_EQ(alias[6], '~');
  EXPECT_EQ(alias.substr(8), ".HTM");
  EXPECT_EQ(a[".bashrc"].substr(0, 3), "BAS");
  EXPECT_EQ(a[".bashrc"].find('.'), std::string::npos);
  EXPECT_EQ(a["x"], "X");
}

TEST(ShortNames, CaseTwinsGiveTheExactUpperCaseNameItsName) {
  CodePage cp(437);
  auto a = aliases({"a", "A", "Readme.txt", "readme.TXT"}, cp);
  EXPECT_EQ(a["A"], "A");
  EXPECT_NE(a["a"], "A");
  EXPECT_NE(a["a"].find('~'), std::string::npos);
  // Neither twin is upper case: both get aliases, and differ.
  EXPECT_NE(a["Readme.txt"].find('~'), std::string::npos);
  EXPECT_NE(a["readme.TXT"].find('~'), std::string::npos);
  EXPECT_NE(a["Readme.txt"], a["readme.TXT"]);
}

TEST(ShortNames, DeviceNamesAreNeverShownAsThemselves) {
  CodePage cp(437);
  for (const char* name : {"CON", "nul", "aux.txt", "Com1", "LPT3.doc", "prn", "clock$"}) {
    auto a = aliases({name}, cp);
    EXPECT_NE(a[name].find('~'), std::string::npos) << name;
  }
  EXPECT_EQ(aliases({"COM5"}, cp)["COM5"], "COM5");
}

// The same name gets the same alias whatever else the directory holds and
// in whatever order the host lists it.
TEST(ShortNames, AliasesAreStableAndOrderFree) {
  CodePage cp(437);
  auto before = aliases({"first long name.txt", "second long name.txt"}, cp);
  auto after = aliases({"zzz another one.txt", "second long name.txt", "first long name.txt", "new.txt"}, cp);
  EXPECT_EQ(before["first long name.txt"], after["first long name.txt"]);
  EXPECT_EQ(before["second long name.txt"], after["second long name.txt"]);
}

// The aliases themselves are fixed: a name keeps its alias across versions
// of the program, so what a user saw yesterday names the same file today.
std::uint64_t digestOf(const std::map<std::string, std::string>& a) {
  std::uint64_t h = 1469598103934665603ull;
  for (auto& [host, alias] : a)
    for (char c : host + '\0' + alias + '\0') h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

TEST(ShortNames, AliasesStayWhatTheyWere) {
  CodePage cp(437);
  auto a = aliases({"Program Files", "readme.txt", "README.TXT", "Readme.Txt", ".bashrc", "a.b.c.d", "CON",
                    "caf\xC3\xA9.txt", "bad\xFF", "x", "very long name with spaces.html"},
                   cp);
  std::map<std::string, std::string> expected = {{".bashrc", "BAS4JN~O"},
                                                 {"CON", "CONXCD~H"},
                                                 {"Program Files", "PRONPO~4"},
                                                 {"README.TXT", "README.TXT"},
                                                 {"Readme.Txt", "REAUNQ~K.TXT"},
                                                 {"a.b.c.d", "ABCLCI~V.D"},
                                                 {"bad\xFF", "BADZI4~E"},
                                                 {"caf\xC3\xA9.txt", "CAF\x90.TXT"},
                                                 {"readme.txt", "REAN4C~N.TXT"},
                                                 {"very long name with spaces.html", "VERI3S~8.HTM"},
                                                 {"x", "X"}};
  EXPECT_EQ(a, expected);
  std::vector<std::string> hosts;
  for (int i = 0; i < 60000; ++i) hosts.push_back("document number " + std::to_string(i) + ".text");
  for (int i = 0; i < 2000; ++i) hosts.push_back("F" + std::to_string(i) + (i % 2 ? ".txt" : ".TXT"));
  for (int i = 0; i < 2000; ++i) hosts.push_back("f" + std::to_string(i) + ".TXT");
  EXPECT_EQ(digestOf(aliases(hosts, cp)), 12084813541587326043ull);
  // A table too large for three bytes of index keeps its top bits in place
  // of the tags: the same names come out.
  EXPECT_EQ(digestOf(aliases(hosts, cp, 16)), 12084813541587326043ull);
}

// 60,000 names with the same lead and extension collide many times; the
// result is still unique and does not depend on directory order.
TEST(ShortNames, CollisionsResolveUniquelyWhateverTheOrder) {
  CodePage cp(437);
  std::vector<std::string> hosts;
  for (int i = 0; i < 60000; ++i) hosts.push_back("document number " + std::to_string(i) + ".text");
  auto a = aliases(hosts, cp);
  std::set<std::string> seen;
  for (auto& [host, alias] : a) EXPECT_TRUE(seen.insert(alias).second) << alias;
  std::shuffle(hosts.begin(), hosts.end(), std::mt19937(7));
  EXPECT_EQ(aliases(hosts, cp), a);
}

// On the double-byte machine an alias keeps the Shift-JIS form of the
// name's first characters, never half of one, and the aliases of names
// that share them still differ, whatever the order.
TEST(ShortNames, JapaneseLongNamesKeepTheirLeadingCharacters) {
  CodePage sj(932);
  const std::string meeting = "\xe4\xbc\x9a\xe8\xad\xb0";  // 会議
  const std::string table = "\xe8\xa1\xa8";                // 表, 95h 5Ch
  const std::string kana = "\xef\xbd\xb6\xef\xbe\x85";     // ｶﾅ
  struct Case {
    std::string host, lead, ext;
  };
  const Case cases[] = {
      {meeting + "\xe8\xb3\x87\xe6\x96\x99 2024.txt", "\x89\xEF\x8B\x63", ".TXT"},  // 会議資料
      {table + "\xe8\xa8\x88\xe7\xae\x97.xlsx", "\x95\x5C\x8C\x76", ".XLS"},        // 表計算
      {"a" + meeting + "\xe8\xb3\x87\xe6\x96\x99.md", "A\x89\xEF", ".MD"},          // no pair past the lead
      {kana + "long name", "\xB6\xC5L", ""},
      {"x\xf0\x9f\x98\x80" + meeting + "!.txt", "X\x89\xEF", ".TXT"},  // an emoji is skipped
      {"doc." + meeting, "DOC", ".\x89\xEF"},
  };
  std::vector<std::string> hosts;
  for (const Case& c : cases) hosts.push_back(c.host);
  auto a = aliases(hosts, sj);
  for (const Case& c : cases) {
    const std::string& alias = a[c.host];
    EXPECT_EQ(alias.substr(0, c.lead.size()), c.lead) << c.host;
    EXPECT_EQ(alias.find('~'), 6u) << c.host;
    std::size_t dot = alias.find('.');
    EXPECT_EQ(dot == std::string::npos ? "" : alias.substr(dot), c.ext) << c.host;
    EXPECT_TRUE(dos_detail::isShortName(alias, sj)) << c.host;
  }
  // Many names with the same two kanji: unique, and the same in any order.
  std::vector<std::string> many;
  for (int i = 0; i < 3000; ++i) many.push_back(meeting + std::to_string(i) + ".txt");
  auto first = aliases(many, sj);
  std::set<std::string> seen;
  for (auto& [host, alias] : first) {
    EXPECT_EQ(alias.substr(0, 4), "\x89\xEF\x8B\x63") << host;
    EXPECT_TRUE(seen.insert(alias).second) << alias;
  }
  std::shuffle(many.begin(), many.end(), std::mt19937(11));
  EXPECT_EQ(aliases(many, sj), first);
}

// Names taken in and away one by one, as a directory's listing takes them,
// keep the short names a fresh assignment of the names there gives, and
// are found by them. On the double-byte machine the aliases of names that
// share two kanji keep room for few hash digits and clash often; names
// that keep colliding give a byte of their lead back.
TEST(ShortNames, NamesAddedAndTakenAwayOneByOneGetTheAliasesOfAFreshAssignment) {
  CodePage sj(932);
  const std::string papers = "\xe4\xbc\x9a\xe8\xad\xb0\xe8\xb3\x87\xe6\x96\x99";  // 会議資料
  std::vector<std::string> pool;
  for (int i = 0; i < 1500; ++i) pool.push_back(papers + " " + std::to_string(i) + ".txt");
  std::vector<NameSlot> slots;
  dos_detail::NameBytes bytes;
  auto slotOf = [&](const std::string& host) {
    std::string text;
    bool textOk = sj.fromHost(host, text);
    return NameSlot(*bytes.keep(NameSlot::apartForms(host, text)), host.size(), textOk, true, 0);
  };
  std::map<std::string, std::uint32_t> live;  // host name -> slot
  for (std::size_t i = 0; i < pool.size(); i += 2) {
    live[pool[i]] = std::uint32_t(slots.size());
    slots.push_back(slotOf(pool[i]));
  }
  dos_detail::ShortTable table;
  dos_detail::assignShortNames(slots, bytes, sj, table);
  std::map<std::string, std::string> before;
  for (const auto& [host, i] : live) before[host] = slots[i].shortName.str();
  std::mt19937 random(3);
  std::size_t moved = 0;  // short names a step changed beside its own name's
  for (int step = 0; step < 2500; ++step) {
    const std::string& host = pool[random() % pool.size()];
    if (auto it = live.find(host); it != live.end()) {
      ASSERT_TRUE(dos_detail::releaseShortName(slots, bytes, sj, table, it->second)) << host;
      slots[it->second].gone = true;
      live.erase(it);
    } else {
      if (!table.roomFor(slots.size())) {
        ASSERT_TRUE(table.grow(slots));
      }
      slots.push_back(slotOf(host));
      live[host] = std::uint32_t(slots.size() - 1);
      ASSERT_TRUE(dos_detail::addShortName(slots, bytes, sj, table, live[host])) << host;
    }
    std::vector<std::string> hosts;
    for (const auto& [h, i] : live) hosts.push_back(h);
    std::map<std::string, std::string> fresh = aliases(hosts, sj), now;
    for (const auto& [h, i] : live) {
      now[h] = slots[i].shortName.str();
      ASSERT_EQ(table.lookup(slots[i].shortName), long(i)) << "step " << step << ": " << h;
    }
    ASSERT_EQ(now, fresh) << "step " << step << ": " << host;
    for (const auto& [h, alias] : now)
      if (h != host && before.count(h) && before[h] != alias) ++moved;
    before = std::move(now);
  }
  EXPECT_GT(moved, 10u);  // the steps did hand aliases on
}

TEST(ShortNames, ValidityOfShortAndLongNames) {
  CodePage cp(437), sj(932);
  struct Case {
    const char* text;
    bool shortName;
    bool longName;
  };
  for (auto c : std::initializer_list<Case>{{"FOO.TXT", true, true},
                                            {"FOOBARBAZ", false, true},
                                            {"A.TEXT", false, true},
                                            {".PROFILE", false, true},
                                            {"A B", false, true},
                                            {"A+B", false, true},
                                            {"A.B.C", false, true},
                                            {"FOO.", false, true},
                                            {"A*B", false, false},
                                            {"A\x01", false, false},
                                            {"A|B", false, false},
                                            {"..", false, false}}) {
    EXPECT_EQ(dos_detail::isShortName(c.text, cp), c.shortName) << c.text;
    EXPECT_EQ(dos_detail::isLongName(c.text, cp), c.longName) << c.text;
  }
  // A Shift-JIS pair whose second byte is a backslash is one character.
  EXPECT_TRUE(dos_detail::isShortName("\x95\x5C.TXT", sj));
  EXPECT_TRUE(dos_detail::isLongName("\x95\x5C", sj));
  EXPECT_FALSE(dos_detail::isShortName("\x95\x5C.TXT", cp));
}

class AwkwardNames : public DosTest {};

// Every awkward host name lists under its own DOS name and resolves back
// to its own file.
TEST_F(AwkwardNames, ListAliasAndResolveEachToItsOwnFile) {
  std::vector<std::string> hosts = {"with\nnewline",
                                    "tab\there",
                                    "\x01\x02",
                                    "bad\xff\xfeutf8",
                                    std::string(255, 'n'),
                                    "\xe6\x97\xa5\xe6\x9c\xac.txt",
                                    "back\\slash",
                                    "a:b",
                                    "star*",
                                    "CON",
                                    "nul.txt",
                                    ".bashrc",
                                    "trailing.",
                                    "x..y",
                                    "  spaces",
                                    "a",
                                    "A",
                                    "readme.TXT",
                                    "README.txt",
                                    "caf\xc3\xa9",
                                    "Caf\xc3\xa9"};
  for (std::size_t i = 0; i < hosts.size(); ++i) tree.file(hosts[i], "content " + std::to_string(i));
  for (int cp : {437, 932}) {
    boot(cp);
    auto listed = names("*.*", 0x37);
    ASSERT_EQ(listed.size(), hosts.size()) << cp;
    std::set<std::string> unique(listed.begin(), listed.end());
    EXPECT_EQ(unique.size(), hosts.size()) << cp;
    std::set<std::string> contents;
    for (const auto& n : listed) {
      EXPECT_LE(n.size(), 12u);
      contents.insert(readAll(n));
    }
    EXPECT_EQ(contents.size(), hosts.size()) << cp;
    EXPECT_EQ(contents.count("<open failed>"), 0u) << cp;
  }
}

TEST_F(AwkwardNames, JapaneseNamesShowThemselvesOnTheDoubleByteMachine) {
  tree.file("\xe6\x97\xa5\xe6\x9c\xac.txt", "nihon");  // two kanji
  boot(932);
  EXPECT_EQ(names("*.*", 0), std::vector<std::string>{"\x93\xfa\x96\x7b.TXT"});
  EXPECT_EQ(readAll("\x93\xfa\x96\x7b.txt"), "nihon");
  boot(437);
  auto listed = names("*.*", 0);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_NE(listed[0].find('~'), std::string::npos);
}

// Long Japanese names list by their leading characters and each opens its
// own file.
TEST_F(AwkwardNames, JapaneseLongNamesListApartOnTheDoubleByteMachine) {
  const std::string report = "\xe5\xa0\xb1\xe5\x91\x8a\xe6\x9b\xb8";  // 報告書
  tree.file(report + " first draft.txt", "one");
  tree.file(report + " second draft.txt", "two");
  boot(932);
  auto listed = names("*.*", 0);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_NE(listed[0], listed[1]);
  std::set<std::string> contents;
  for (const auto& n : listed) {
    EXPECT_EQ(n.substr(0, 4), "\x95\xF1\x8D\x90") << n;  // 報告
    contents.insert(readAll(n));
  }
  EXPECT_EQ(contents, (std::set<std::string>{"one", "two"}));
}

TEST_F(AwkwardNames, AliasesSurviveARestartAndNewNeighbours) {
  tree.file("a very long name indeed.txt", "x");
  boot();
  auto first = names("*.*", 0);
  tree.file("another long name.txt");
  tree.file("B.TXT");
  boot();
  auto later = nameSet("*.*", 0);
  EXPECT_TRUE(later.count(first.at(0)));
  EXPECT_EQ(readAll(first.at(0)), "x");
  EXPECT_EQ(readAll("a very long name indeed.txt"), "x");  // the long name resolves too
}

}  // namespace
}  // namespace kd::testing_dos
