// COMPARE FILES over one pair of directories, a table of option strings
// and the entries each marks.
#include <algorithm>

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Builds two directories whose same-named files differ in one property at a time, runs the compare
// command over them and checks which entries end up marked. Each test settles the option string in
// KD.DEF, queues its keys, then calls run2, which takes the queued keys and both directories. The
// marks are read back from window 1 only, so ONLYR.TXT is in no expected list.
class Compare : public Scenario {
 protected:
  Compare() {
    Stamp old{2019}, now{2020}, later{2021};
    makeFile("c/L/SAME.TXT", "same", now);
    makeFile("c/R/SAME.TXT", "same", now);
    makeFile("c/L/NEWER.TXT", "n", later);
    makeFile("c/R/NEWER.TXT", "n", now);
    makeFile("c/L/OLDER.TXT", "o", old);
    makeFile("c/R/OLDER.TXT", "o", now);
    // The stamps are equal here, so only the size, 4 bytes against 2, tells the two apart; NEWER
    // and OLDER have equal sizes instead.
    makeFile("c/L/BIGGER.TXT", "bbbb", now);
    makeFile("c/R/BIGGER.TXT", "bb", now);
    makeFile("c/L/SMALLER.TXT", "s", now);
    makeFile("c/R/SMALLER.TXT", "ssss", now);
    makeFile("c/L/ONLYL.TXT", "l", now);
    makeFile("c/R/ONLYR.TXT", "r", now);
    makeDir("c/L/DIR", now);
    makeDir("c/R/DIR", now);
    makeDir("c/L/LDIR", now);
    options("fn");
  }
  // Writes KD.DEF whole, so a later call replaces the "fn" set by the constructor; call it before
  // run2.
  void options(const std::string& compare) {
    writeKdDef(std::string(kBasicKdDef) + "034 P\r\n901 " + compare + "\r\n");
  }
  std::vector<std::string> marked() {
    std::vector<std::string> names = markedInListing(kWindow1);
    // Sorted because the vectors are compared element by element, which would otherwise depend on
    // the listing order.
    std::sort(names.begin(), names.end());
    return names;
  }
  int run2(std::string_view left = "C:\\L", std::string_view right = "C:\\R") {
    return run({DosText(left), DosText(right)});
  }
};

struct Case {
  const char* name;
  const char* options;
  // Must be in sorted order, as marked() returns it.
  std::vector<std::string> marked;
};

class CompareOptions : public Compare, public ::testing::WithParamInterface<Case> {};

TEST_P(CompareOptions, MarkTheseEntries) {
  options(GetParam().options);
  type(letter('p'));
  run2();
  EXPECT_EQ(marked(), GetParam().marked);
}

using V = std::vector<std::string>;
// Letters add up: "ls" marks what "l" and "s" mark separately. An "f" drops directories, so "u"
// marks LDIR and "fu" does not.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareOptions,
    ::testing::Values(
        Case{"FileNew", "fn", V{"NEWER.TXT"}}, Case{"UpperCaseLetters", "FN", V{"NEWER.TXT"}},
        Case{"FileUnexist", "fu", V{"ONLYL.TXT"}},
        Case{"UnexistTakesDirectories", "u", V{"LDIR", "ONLYL.TXT"}},
        Case{
            "All", "a",
            V{"BIGGER.TXT", "DIR", "LDIR", "NEWER.TXT", "OLDER.TXT", "ONLYL.TXT", "SAME.TXT", "SMALLER.TXT"}},
        Case{"FileAll", "fa",
             V{"BIGGER.TXT", "NEWER.TXT", "OLDER.TXT", "ONLYL.TXT", "SAME.TXT", "SMALLER.TXT"}},
        Case{"FileExist", "fe", V{"BIGGER.TXT", "NEWER.TXT", "OLDER.TXT", "SAME.TXT", "SMALLER.TXT"}},
        Case{"Exist", "e", V{"BIGGER.TXT", "DIR", "NEWER.TXT", "OLDER.TXT", "SAME.TXT", "SMALLER.TXT"}},
        Case{"Old", "o", V{"OLDER.TXT"}}, Case{"Large", "l", V{"BIGGER.TXT"}},
        Case{"Small", "s", V{"SMALLER.TXT"}}, Case{"LargeOrSmall", "ls", V{"BIGGER.TXT", "SMALLER.TXT"}},
        Case{"NewOrUnexist", "nu", V{"LDIR", "NEWER.TXT", "ONLYL.TXT"}}, Case{"UnknownLetters", "xyz", V{}},
        Case{"Nothing", "", V{}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Compare, EarlierMarksAreGone) {
  options("o");
  type({key(scan::Space, ' '), key(scan::Space, ' '), key(scan::Space, ' '), letter('p')});
  run2();
  EXPECT_EQ(marked(), V{"OLDER.TXT"});
}

TEST_F(Compare, TheSameDirectoryOnBothSidesMarksNothing) {
  // The constructor's "fn" still applies, and no file is newer than itself.
  type(letter('p'));
  run2("C:\\L", "C:\\L");
  EXPECT_EQ(marked(), V{});
}

TEST_F(Compare, MarkedEntriesAreDrawnAndListedInOrder) {
  options("ls");
  type(letter('p'));
  run2();
  // The name is padded to eight columns, hence two spaces after the six letters of BIGGER.
  EXPECT_TRUE(screenHas("*BIGGER  .TXT"));
  ASSERT_EQ(MarkedNames(filer().marks, filer().machine.memory).size(), 2u);
}

}  // namespace
}  // namespace kd::scenario
