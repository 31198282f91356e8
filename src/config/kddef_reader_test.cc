/*
 * Feeds short configuration texts to the parser and checks the settings and tables that come back,
 * using hooks in place of a real machine. The cases go from the defaults through each kind of
 * record to wrong records, line ends, double-byte text and field limits. Records in one text are
 * applied in order, so a later one can replace or copy what an earlier one left. Where two whole
 * configurations must agree, Dump makes them comparable.
 */
#include "config/kddef_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "config/kddef_fixture.h"

namespace kd {
namespace {

using namespace kddef_test;

// Rows from 1 up start unbound, so a key found there by the other tests must have come from a
// record.
TEST(ConfigTablesTest, DefaultsBindOnlyEnter) {
  ConfigTables t;
  EXPECT_EQ(t.command(0).first, (KeyBinding{0, 0x0D}));
  EXPECT_FALSE(t.command(0).second.bound());
  for (int r = 1; r < kInternalCommands; ++r) {
    EXPECT_FALSE(t.command(r).first.bound()) << r;
    EXPECT_EQ(t.command(r).confirm, 0) << r;
  }
  EXPECT_FALSE(t.externalCommand(99).binding.bound());
  EXPECT_EQ(t.association(32).mask.view(), ".|||");
  EXPECT_EQ(t.directoryShortcut(16).title.view(), "undefined                       ");
  EXPECT_EQ(t.directoryShortcut(1).key, kUnboundKey);
  // Unset titles and masks are padded with blanks, and the comparison includes them.
  EXPECT_EQ(t.maskShortcut(1).mask.view(), "undefined   ");
  EXPECT_TRUE(t.startDirectory(kWindow2).path.empty());
}

// One record line and one binding it gives.
struct KeyCase {
  const char* line;
  int row;
  // An empty second binding means that the record gave only one key.
  KeyBinding first, second;
};

// The first number of a binding is its modifier: "\" gives 1, "^" gives 4 and "@" gives 8. A "#"
// takes the next character as the key itself, so "#^" is the key "^" and not a prefix. An unknown
// name still binds, to key 0xFF, and does not make the record wrong.
TEST(KdDefReaderTest, KeyNamesAndModifiers) {
  const KeyCase cases[] = {
      {"019 ^[F01]", 19, {4, 0x80}, {}},
      {"019 \\A", 19, {1, 'A'}, {}},
      {"019 @x", 19, {8, 'X'}, {}},
      {"000 [CR]", 0, {0, 0x0D}, {}},
      {"019 #^", 19, {0, '^'}, {}},
      {"019 #\\ ]", 19, {0, '\\'}, {0, ']'}},
      {"019 [spc] \\[SPC]", 19, {0, 0x20}, {1, 0x20}},
      {"019 #[TAB]", 19, {0, 0x09}, {}},                      // "[" starts a name after "#" too
      {"019 [ESCAPE]", 19, {0, 0xFF}, {}},                    // not ESC
      {"019 [F01XXXXXX]", 19, {0, 0xFF}, {}},                 // cut to F01XXXXX
      {"019 [KEYTABLEX]", 19, {0, 0x00}, {}},                 // cut to KEYTABLE, the 25th name
      {"019 [F12]\t[HELP] [DEL]", 19, {0, 0x8B}, {0, 0x11}},  // the rest is ignored
      {"019 c;[F05]", 19, {0, 'C'}, {}},                      // ";" ends the bindings
      {"019 ^", 19, {0, 0xFF}, {}},                           // a prefix and no key
      {"019 [F05", 19, {0, 0x84}, {}},                        // the line ends the name
      {"019 \xe4", 19, {0, 0xE4}, {}},                        // only ASCII letters change case
  };
  for (const KeyCase& c : cases) {
    Parsed p = Parse(c.line);
    // A rejected line ends the test here, since its bindings would say nothing about key names.
    ASSERT_TRUE(p.result.ok) << c.line;
    EXPECT_EQ(p.tables.command(c.row).first, c.first) << c.line;
    EXPECT_EQ(p.tables.command(c.row).second, c.second) << c.line;
  }
}

// The record after the marker would bind row 19, so a dump equal to that of an empty text shows
// that parsing stopped before it.
TEST(KdDefReaderTest, OnlyEndMarkerChangesNothing) {
  Parsed p = Parse("//\r\n019 C\r\n");
  EXPECT_TRUE(p.result.ok);
  EXPECT_EQ(Dump(p), Dump(Parse("")));
  EXPECT_EQ(p.tables.command(0).first, (KeyBinding{0, 0x0D}));
}

// The marker also counts after leading blanks. The line below it would be a wrong record if it
// were parsed, so an ok result proves it was not.
TEST(KdDefReaderTest, EverythingAfterEndMarkerIsIgnored) {
  Parsed p = Parse("019 C\r\n  // the rest is notes\r\nthis is not a record\x1a");
  EXPECT_TRUE(p.result.ok);
  EXPECT_EQ(p.tables.command(19).first.key, 'C');
}

TEST(KdDefReaderTest, ConfirmAloneKeepsTheKeys) {
  // The second record has no key text, so it sets confirm and leaves both bindings of the first
  // record alone.
  Parsed p = Parse("035 [F02] @S\r\n035!\r\n");
  const CommandEntry& e = p.tables.command(35);
  EXPECT_EQ(e.confirm, 1);
  EXPECT_EQ(e.first, (KeyBinding{0, 0x81}));
  EXPECT_EQ(e.second, (KeyBinding{8, 'S'}));
  // A later record without "!" clears it again.
  EXPECT_EQ(Parse("035! x\r\n035 y\r\n").tables.command(35).confirm, 0);
}

// A word that starts with neither "." nor a quote begins the command, so "ls" is not taken for a
// mask. The mask then falls back to ".*" and the title to nothing.
TEST(KdDefReaderTest, ExternalCommandWithoutTitleOrMask) {
  Parsed p = Parse("105 [F05] ls\r\n");
  const ExternalCommand& e = p.tables.externalCommand(5);
  EXPECT_EQ(e.binding, (KeyBinding{0, 0x84}));
  EXPECT_EQ(e.mask.view(), ".*");
  EXPECT_EQ(e.title.view(), "");
  EXPECT_EQ(e.command.view(), "ls");
  EXPECT_EQ(e.wait, 0);
}

// The fields come in the order key, mask, title, command. The mask is upper-cased but the command
// keeps its case, and the blank before the ";" goes away with the comment. Here "!" sets wait,
// where an internal command would get confirm.
TEST(KdDefReaderTest, ExternalCommandFields) {
  Parsed p = Parse("112! ^V .txt \"Look at it\" less -R $C ; a note\r\n");
  const ExternalCommand& e = p.tables.externalCommand(12);
  EXPECT_EQ(e.binding, (KeyBinding{4, 'V'}));
  EXPECT_EQ(e.wait, 1);
  EXPECT_EQ(e.mask.view(), ".TXT");
  EXPECT_EQ(e.title.view(), "Look at it");
  EXPECT_EQ(e.command.view(), "less -R $C");
}

// A reference is resolved when its record is read, so 105 keeps "vi $C" although 101 later changes
// to nano. Record 106 has its own mask and title and takes only the command, while 107 replaces
// the command with the text after the reference.
TEST(KdDefReaderTest, ReferenceCopiesEmptyFieldsAsTheyAreThen) {
  Parsed p = Parse("101 E .C \"edit\" vi $C\r\n"
                   "105 [F04] (101)\r\n"
                   "106 [F06] .H \"other\" (101)\r\n"
                   "107 [F07] (101) emacs $C\r\n"
                   "101 E .C \"edit\" nano $C\r\n");
  EXPECT_EQ(p.tables.externalCommand(5).command.view(), "vi $C");
  EXPECT_EQ(p.tables.externalCommand(5).mask.view(), ".C");
  EXPECT_EQ(p.tables.externalCommand(5).title.view(), "edit");
  EXPECT_EQ(p.tables.externalCommand(6).mask.view(), ".H");
  EXPECT_EQ(p.tables.externalCommand(6).title.view(), "other");
  EXPECT_EQ(p.tables.externalCommand(6).command.view(), "vi $C");
  EXPECT_EQ(p.tables.externalCommand(7).command.view(), "emacs $C");
}

TEST(KdDefReaderTest, ReferenceToAnAssociation) {
  Parsed p = Parse("203 .SH sh $C\r\n110 X (203)\r\n");
  EXPECT_EQ(p.tables.externalCommand(10).command.view(), "sh $C");
  EXPECT_EQ(p.tables.externalCommand(10).mask.view(), ".SH");
}

// References work both ways: 203 copies from an external command and 204 from another association.
// Text after the reference is dropped in 204, unlike in an external command, where it becomes the
// command.
TEST(KdDefReaderTest, Associations) {
  Parsed p = Parse("101 E vi $C\r\n"
                   "201 .txt less $C\r\n"
                   "202!# .* file $C\r\n"
                   "203# .C (101)\r\n"
                   "204 .H (201) and more\r\n"
                   "205 .X (lsx)\r\n");
  const Association& a1 = p.tables.association(1);
  EXPECT_EQ(a1.mask.view(), ".TXT");
  EXPECT_EQ(a1.command.view(), "less $C");
  // The sum is zero only when both flags are clear.
  EXPECT_EQ(a1.wait + a1.nextEntry, 0);
  EXPECT_EQ(p.tables.association(2).wait, 1);
  EXPECT_EQ(p.tables.association(2).nextEntry, 1);
  EXPECT_EQ(p.tables.association(3).command.view(), "vi $C");
  EXPECT_EQ(p.tables.association(3).nextEntry, 1);
  EXPECT_EQ(p.tables.association(4).command.view(), "less $C");
  EXPECT_EQ(p.tables.association(5).command.view(), "(lsx)");  // not a reference
}

// A "#" keeps the next character as text, so "#;" does not start a comment. In 102 it saves one
// trailing blank while the blank after it is trimmed, and in 103 a "#" with nothing behind it
// disappears.
TEST(KdDefReaderTest, TextEscapes) {
  Parsed p = Parse("101 A echo one#;two ## three ; the comment\r\n"
                   "102 B keep a blank#  \r\n"
                   "103 C ends with hash#\r\n");
  EXPECT_EQ(p.tables.externalCommand(1).command.view(), "echo one;two # three");
  EXPECT_EQ(p.tables.externalCommand(2).command.view(), "keep a blank ");
  EXPECT_EQ(p.tables.externalCommand(3).command.view(), "ends with hash");
}

// A directory title keeps the two blanks before its comment, whereas an external command loses
// them. The relative path "src" is expanded from the current directory C:\CUR.
TEST(KdDefReaderTest, DirectoryAndMaskLists) {
  Parsed p = Parse("301 h h:\\tmp Temp files  ; the comment\r\n"
                   "302 ^S src Sources\r\n"
                   "303 x /home/ann/Work Work\r\n"
                   "401 c *.c\r\n"
                   "416 #* *.*  ignored\r\n");
  const DirectoryShortcut& d1 = p.tables.directoryShortcut(1);
  EXPECT_EQ(d1.key, 'H');
  EXPECT_EQ(d1.path.view(), "H:\\TMP");
  EXPECT_EQ(d1.title.view(), "Temp files  ");
  EXPECT_EQ(p.tables.directoryShortcut(2).key, 'S');  // the modifier is dropped
  EXPECT_EQ(p.tables.directoryShortcut(2).path.view(), "C:\\CUR\\SRC");
  EXPECT_EQ(p.tables.directoryShortcut(3).path.view(), "H:\\ann/Work");  // a host path keeps its case
  EXPECT_EQ(p.tables.maskShortcut(1).key, 'C');
  EXPECT_EQ(p.tables.maskShortcut(1).mask.view(), "*.C");
  EXPECT_EQ(p.tables.maskShortcut(16).key, '*');
  EXPECT_EQ(p.tables.maskShortcut(16).mask.view(), "*.*");
  EXPECT_EQ(p.tables.maskShortcut(2).mask.view(), "undefined   ");
}

// The stored path ends in one backslash: "d:\work" gains it and "C:\" keeps the one it has. %Home%
// finds HOME, so the case of the name in the record does not matter.
TEST(KdDefReaderTest, StartDirectories) {
  Parsed p = Parse("601 d:\\work\r\n602 %Home%\r\n", TestHooks({{"HOME", "/home/ann"}}));
  EXPECT_EQ(p.tables.startDirectory(kWindow1).path.view(), "D:\\WORK\\");
  EXPECT_EQ(p.tables.startDirectory(kWindow2).path.view(), "H:\\ann\\");
  // An unset variable gives the current directory.
  EXPECT_EQ(Parse("602 %NOSUCH%\r\n").tables.startDirectory(kWindow2).path.view(), "C:\\CUR\\");
  EXPECT_EQ(Parse("601 C:\\\r\n").tables.startDirectory(kWindow1).path.view(), "C:\\");
}

// The path has 93 characters, more than either field takes. It is left empty because a shortened
// path could name a different directory.
TEST(KdDefReaderTest, PathTooLongForItsFieldIsNotCut) {
  std::string deep = "C:\\" + std::string(90, 'A');
  Parsed p = Parse("601 " + deep + "\r\n301 x " + deep + " Deep\r\n");
  EXPECT_TRUE(p.tables.startDirectory(kWindow1).path.empty());
  EXPECT_TRUE(p.tables.directoryShortcut(1).path.empty());
}

// Values wrap at 65536, so 70000 gives 70000 - 65536 = 4464. Reading stops at the first character
// that is not a digit: "12x" gives 12 and "x12" gives 0.
TEST(KdDefReaderTest, Numbers) {
  struct Case {
    const char* text;
    std::uint16_t value;
  };
  const Case cases[] = {
      {"700 15\r\n700 65535\r\n", 65535},
      {"700\r\n", 0},
      {"700 65536\r\n", 0},
      {"700 70000\r\n", 4464},
      {"700 \t12x\r\n", 12},
      {"700 x12\r\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text).settings.number(0), c.value) << c.text;
  EXPECT_EQ(Parse("714 4096\r\n").settings.number(num::CopyBufferSize), 4096);
}

// A record without a value turns the switch off, and so does "1". Of the values tried here, "+",
// "t", "y" and "Yes" turn it on.
TEST(KdDefReaderTest, Switches) {
  struct Case {
    const char* text;
    bool on;
  };
  const Case cases[] = {
      {"812 n", false}, {"812 -", false},  {"812", false},    {"812 0", false}, {"812 +", true},
      {"812 t", true},  {"812 Yes", true}, {"812\t y", true}, {"812 1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text).settings.on(sw::CommandMessage), c.on) << c.text;
}

// "##" and two hex digits make one byte, in either letter case, while "####" gives a single "#".
// Record 903 spells out the eight default frame bytes, so the result must equal that of a fresh
// Settings.
TEST(KdDefReaderTest, OptionStrings) {
  Parsed p = Parse("900 VDf\r\n"
                   "902 a####b ; comment\r\n"
                   "903 ##C9##CD##BB##BA##BA##C8##CD##BC\r\n");
  EXPECT_EQ(p.settings.option(opt::SortOrder).view(), "VDf");
  EXPECT_EQ(p.settings.option(opt::BatchHeader).view(), "a#b");
  EXPECT_EQ(p.settings.option(opt::FrameChars), Settings().option(opt::FrameChars));
  EXPECT_EQ(Parse("901 ##da##c4x").settings.option(1).view(), "\xDA\xC4x");
  EXPECT_EQ(Parse("901 ab##c").settings.option(1).view(), "ab#c");  // a cut byte escape
}

TEST(KdDefReaderTest, CommentsAndBlanks) {
  Parsed p = Parse("; a comment\r\n"
                   "# another\r\n"
                   "\t  819 -\r\n"
                   "\r\n"
                   "/x 813 -\r\n"  // "/" and the character after it are dropped
                   "520 anything at all\r\n");
  EXPECT_TRUE(p.result.ok);
  // Both switches are on by default, so finding them off shows that the records were applied
  // despite what stood before their numbers.
  EXPECT_FALSE(p.settings.on(sw::Clock));
  EXPECT_FALSE(p.settings.on(sw::CommandBeep));
}

TEST(KdDefReaderTest, WrongRecordsAndRows) {
  // Many of these rows lie just outside a valid range, such as 732 after 731. The byte order mark
  // is a separate literal because "\xBF" followed directly by "8" would be read as one longer hex
  // escape.
  const char* wrong[] = {
      "x",
      "019 C\r\n?",
      "038 A",
      "100 A",
      "1xx A",
      "200",
      "233",
      "300",
      "317",
      "417",
      "500",
      "521",
      "600",
      "603",
      "732",
      "832",
      "904",
      "\xEF\xBB\xBF"
      "819 +",
      "110 A (001) x",
      "110 A (100) x",
      "110 A (233) x",
      "110 A (1) x",
      "201 .C (100)",
  };
  for (const char* text : wrong) EXPECT_FALSE(Parse(text).result.ok) << text;
  // A non-numeric row is 0, which records 0, 7, 8 and 9 accept.
  EXPECT_TRUE(Parse("0xx A").result.ok);
  // The first three characters, "7 5", are the record number. Their row part is not numeric and so
  // counts as 0, which leaves 100 as the value.
  EXPECT_EQ(Parse("7 5 100").settings.number(0), 100);
}

TEST(KdDefReaderTest, WrongRecordKeepsWhatCameBefore) {
  Parsed p = Parse("019 C\r\n; fine\r\n020 D\r\n055 x\r\n021 M\r\n");
  EXPECT_FALSE(p.result.ok);
  EXPECT_EQ(p.result.errorLine, 4);
  EXPECT_EQ(p.tables.command(20).first.key, 'D');
  EXPECT_FALSE(p.tables.command(21).first.bound());
}

TEST(KdDefReaderTest, LineEndsAllGiveTheSameTables) {
  const std::string lines[] = {
      "; sample",        "001 Q [F10]",    "105 [F05] \"list\" ls -l",
      "106 [F06] (105)", "201! .SH sh $C", "301 h h:\\ Home",
      "601 %HOME%",      "819 +",          "903 ##DA##C4##BF##B3##B3##C0##C4##D9",
  };
  // Puts the given end after each line, the last one included.
  auto joined = [&](std::string_view end) {
    std::string s;
    for (const std::string& l : lines) s += l + std::string(end);
    return s;
  };
  ConfigHooks hooks = TestHooks({{"HOME", "/home/ann"}});
  std::string crlf = Dump(Parse(joined("\r\n"), hooks));
  EXPECT_EQ(Dump(Parse(joined("\n"), hooks)), crlf);
  EXPECT_EQ(Dump(Parse(joined("\r"), hooks)), crlf);
  // The last record must also count when the text stops without a line end.
  std::string noFinalEnd = joined("\n");
  noFinalEnd.pop_back();
  EXPECT_EQ(Dump(Parse(noFinalEnd, hooks)), crlf);
  // Guards against dumps that agree only because nothing was parsed.
  EXPECT_NE(crlf, Dump(Parse("", hooks)));
}

TEST(KdDefReaderTest, LineFeedEndsARecord) {
  // A record never reaches into the next line, whatever ends the line.
  Parsed p = Parse("105 [F05] \"unclosed title\n819 -\n019 [F05\n020 D\n");
  EXPECT_TRUE(p.result.ok);
  EXPECT_EQ(p.tables.externalCommand(5).title.view(), "unclosed title");
  EXPECT_FALSE(p.settings.on(sw::Clock));
  EXPECT_EQ(p.tables.command(20).first.key, 'D');
}

// Byte 0x61 is also the letter "a". As the second byte of a character it must stay, but with
// double-byte text off it is upper-cased to 0x41.
TEST(KdDefReaderTest, DoubleByteWordsKeepTheirSecondBytes) {
  ConfigHooks hooks = TestHooks();
  hooks.doubleByte = true;
  Parsed p = Parse("401 a \x83\x61x.c\r\n", hooks);
  EXPECT_EQ(p.tables.maskShortcut(1).mask.view(), "\x83\x61X.C");
  EXPECT_EQ(Parse("401 a \x83\x61x.c\r\n").tables.maskShortcut(1).mask.view(), "\x83\x41X.C");
}

// The mask keeps 4 characters, the title 20 and the command 128 of its 200. The record still
// counts as a good one, unlike a path, which is dropped when too long.
TEST(KdDefReaderTest, FieldsAreCutToTheirCapacity) {
  std::string longCommand(200, 'x');
  Parsed p = Parse("101 A .TOOLONG \"a title longer than twenty\" " + longCommand + "\r\n");
  EXPECT_EQ(p.tables.externalCommand(1).mask.view(), ".TOO");
  EXPECT_EQ(p.tables.externalCommand(1).title.view(), "a title longer than ");
  EXPECT_EQ(p.tables.externalCommand(1).command.size(), 128u);
}

// The KD.DEF shipped beside the programs.
}  // namespace
}  // namespace kd
