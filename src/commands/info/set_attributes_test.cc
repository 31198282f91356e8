/*
 * Types new attributes and time stamps into the prompts and checks the result twice: on the entry
 * or host file, and in the lines reported on the screen. Attributes are read back from the listing
 * of window 1, times from the host with stat. The fields open with the old value in them, so a
 * test either overwrites it at full length or first deletes it with Del. Parameterized suites
 * cover the odd letter texts and the dates and times that must be refused.
 */
#include "commands/info/set_attributes.h"

#include <ctime>
#include <sys/stat.h>

#include "param_name.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

class Attributes : public FilesScenario {
 protected:
  // 0x27 keeps read-only (1), hidden (2), system (4) and archive (20h), and drops the directory
  // and volume bits.
  std::uint8_t attrOf(std::string_view name) { return entry(kWindow1, indexOf(kWindow1, name)).attr & 0x27; }
  // In local time and with the C library's offsets: years count from 1900 and months from 0.
  std::tm mtime(std::string_view rel) {
    struct stat st {};
    stat(host(rel).c_str(), &st);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    return tm;
  }
  void typeOver(std::string_view text) {  // the field starts in overwrite mode on its first character
    typeKeys(std::string(text) + "\r");
  }
};

struct AttrCase {
  std::string typed;
  std::uint8_t expected;
};

class AttrTexts : public Attributes, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(AttrTexts, TheTypedLettersReplaceAllFourBits) {
  if (!xattrsWork()) GTEST_SKIP() << "this file system keeps no extended attributes";
  makeFile("c/SRC/A.TXT", "a");
  // The file starts read-only, so a case without "r" also proves that the old bit is cleared and
  // not merely added to.
  chmod(host("c/SRC/A.TXT").c_str(), 0444);
  open();
  typeMoveTo("A.TXT");
  typeKey('h');
  // Empties the four-letter field; otherwise "rs" would overwrite two letters and leave the rest
  // of the old text behind it.
  type(key(scan::Del, 0), 4);
  typeOver(GetParam().typed);
  again();
  EXPECT_EQ(attrOf("A.TXT"), GetParam().expected) << screenText();
  EXPECT_TRUE(screenHas("C:\\SRC\\A.TXT Done...."));
}

// The values are sums of the bits, as in "rs", 1 + 4 = 5. Empty and unknown text clear the bits,
// and a repeated letter counts once.
INSTANTIATE_TEST_SUITE_P(Letters, AttrTexts,
                         ::testing::Values(AttrCase{"_h__", 0x02}, AttrCase{"rs", 0x05},
                                           AttrCase{"ASRH", 0x27}, AttrCase{"", 0x00}, AttrCase{"xyz", 0x00},
                                           AttrCase{"rr", 0x01}),
                         [](const auto& info) { return ParamName(info.param.typed); });

TEST_F(Attributes, ThePromptShowsTheCursorEntrysBitsAndEscChangesNothing) {
  makeFile("c/SRC/A.TXT", "a");
  chmod(host("c/SRC/A.TXT").c_str(), 0444);
  open();
  typeMoveTo("A.TXT");
  typeKey('h');
  typeEsc();
  again();
  // 21h is read-only plus archive, the state before the prompt was opened.
  EXPECT_EQ(attrOf("A.TXT"), 0x21);
  typeMoveTo("A.TXT");
  typeKey('h');
  again();
  EXPECT_TRUE(screenHas(" Attr (rhsa): r__a"));
}

TEST_F(Attributes, MarkedEntriesGetTheValueAndTheParentNoLine) {
  makeFile("c/SRC/A.TXT", "a");
  makeFile("c/SRC/B.TXT", "b");
  open();
  typeMark("..");
  typeMark("A.TXT");
  typeMark("B.TXT");
  typeKey('h');
  type(key(scan::Del, 0), 4);
  typeOver("r");
  again();
  EXPECT_EQ(attrOf("A.TXT"), 0x01);
  EXPECT_EQ(attrOf("B.TXT"), 0x01);
  EXPECT_TRUE(screenHas("A.TXT Done...."));
  // The marked ".." is passed over without a line, neither done nor refused.
  EXPECT_FALSE(screenHas(".. Done"));
  EXPECT_FALSE(screenHas(".. Cannot"));
}

TEST_F(Attributes, TheTimeStampOfMarkedFilesAndADirectoryRefused) {
  makeFile("c/SRC/A.TXT", "a", {2020, 1, 1});
  makeFile("c/SRC/RO.TXT", "r", {2020, 1, 1});
  chmod(host("c/SRC/RO.TXT").c_str(), 0444);
  makeDir("c/SRC/DIR");
  open();
  typeMark("A.TXT");
  typeMark("DIR");
  // RO.TXT is marked after DIR, so its success shows that a refused entry does not stop the run.
  typeMark("RO.TXT");
  typeKey('t');
  // No Del is needed: ten and eight characters overwrite the old date and time completely.
  typeKeys("1999-12-31\r13:14:16\r");
  again();
  for (const char* f : {"c/SRC/A.TXT", "c/SRC/RO.TXT"}) {
    std::tm tm = mtime(f);
    EXPECT_EQ(tm.tm_year, 99) << f;
    EXPECT_EQ(tm.tm_mon, 11);
    EXPECT_EQ(tm.tm_mday, 31);
    EXPECT_EQ(tm.tm_hour, 13);
    EXPECT_EQ(tm.tm_min, 14);
    EXPECT_EQ(tm.tm_sec, 16);
  }
  EXPECT_TRUE(screenHas("DIR Cannot change"));
  EXPECT_TRUE(screenHas("RO.TXT Done...."));
}

TEST_F(Attributes, EmptyFieldsTakeTheClock) {
  makeFile("c/SRC/A.TXT", "a", {2001, 1, 1});
  open();
  typeMoveTo("A.TXT");
  typeKey('t');
  // Ten deletions empty the date and eight, further down, the time.
  type(key(scan::Del, 0), 10);
  typeEnter();
  type(key(scan::Del, 0), 8);
  typeEnter();
  std::time_t before = std::time(nullptr);
  again();
  struct stat st {};
  stat(host("c/SRC/A.TXT").c_str(), &st);
  // The margins allow for DOS times stepping by two seconds, which can put the stamp slightly
  // behind the clock.
  EXPECT_GE(st.st_mtime, before - 4);
  EXPECT_LE(st.st_mtime, std::time(nullptr) + 2);
}

struct BadStamp {
  std::string date, time;
};

class BadStamps : public Attributes, public ::testing::WithParamInterface<BadStamp> {};

TEST_P(BadStamps, AValueDosCannotHoldChangesNothing) {
  makeFile("c/SRC/A.TXT", "a", {2020, 6, 7});
  makeFile("c/SRC/B.TXT", "b", {2020, 6, 7});
  open();
  typeMark("A.TXT");
  typeMark("B.TXT");
  typeKey('t');
  type(key(scan::Del, 0), 10);
  typeKeys(GetParam().date + "\r");
  type(key(scan::Del, 0), 8);
  typeKeys(GetParam().time + "\r");
  again();
  // Year 120 is 2020. One date part per file is enough to show that the stamp given by makeFile is
  // still there.
  EXPECT_EQ(mtime("c/SRC/A.TXT").tm_year, 120);
  EXPECT_EQ(mtime("c/SRC/B.TXT").tm_mday, 7);
  EXPECT_TRUE(screenHas("A.TXT Cannot change"));
  EXPECT_TRUE(screenHas("B.TXT Cannot change"));
}

// In each pair just one field is bad, so a good date must not be applied with a bad time, nor the
// reverse. The cases are years outside 1980 to 2107, month 13, 29 February in a common year,
// missing parts, hour 24, minute 60 and a letter among the digits.
INSTANTIATE_TEST_SUITE_P(
    Values, BadStamps,
    ::testing::Values(BadStamp{"1979-12-31", "00:00:00"}, BadStamp{"2108-01-01", "00:00:00"},
                      BadStamp{"2020-13-01", "00:00:00"}, BadStamp{"2021-02-29", "00:00:00"},
                      BadStamp{"2020-1", "00:00:00"}, BadStamp{"2020-01-01", "24:00:00"},
                      BadStamp{"2020-01-01", "12:60:00"}, BadStamp{"2020-0x-01", "12:00:00"},
                      BadStamp{"2020-01-01", "12:00"}),
    [](const auto& info) { return ParamName(info.param.date + "_" + info.param.time); });

}  // namespace
}  // namespace kd::files_test
