// The long-name view (switch 829): the windows list the host names as they
// are, on code page 437 and on the DOS/V code page 932, at 80, 100 and 200
// columns; the searches, the sort, the file information and the copy
// line go by the names shown; with the switch off the listing is the DOS
// one, cell for cell.
#include <tuple>

#include "console/window_display.h"
#include "scenario/files_scenario.h"

namespace kd::files_test {
namespace {

constexpr const char* kNames[] = {
    "My long name with spaces.txt",
    "A very long file name that will not fit.txt",
    "日本語のとても長いファイルの名前です.txt",
    "Readme",
    "README",
    "readme",
    "Документы.txt",
    "日本語のファイル.txt",
    "party 🎉.png",
    "bad\xff\xfe.bin",
    "esc\x1b[31m",
    ".hidden",
};

class LongNames : public FilesScenario {
 protected:
  LongNames() {
    makeDir("c/SRC/alsa-topology-conf");
    for (const char* name : kNames) makeFile(std::string("c/SRC/") + name, name);
    longView(true);
  }
  void longView(bool on, std::string_view extra = {}) {
    writeKdDef(FilesKdDef(std::string(on ? "829 +\r\n" : "829 -\r\n") + "025 U\r\n032 I\r\n033 S\r\n" +
                          std::string(extra)));
  }
  std::string hostName(Window w, int k) {
    const FileEntry& e = entry(w, k);
    const HostNames& names = filer().hostNamesOf(w).names;
    return names.has(e.hostName) ? std::string(names.host(e.hostName)) : e.name.str();
  }
  std::vector<std::string> hostNames(Window w) {
    std::vector<std::string> out;
    for (int k = 1; k <= listing(w).count; ++k) out.push_back(hostName(w, k));
    return out;
  }
  int listedAs(std::string_view host) {
    for (int k = 1; k <= listing(kWindow1).count; ++k)
      if (hostName(kWindow1, k) == host) return k;
    return 0;
  }
  void typeMoveToHost(std::string_view host) {
    int to = listedAs(host);
    ASSERT_NE(to, 0) << host;
    typeMoveTo(entryName(kWindow1, to));
  }
  // Window 1's list rows as the terminal shows them.
  std::string window1Rows() {
    std::string s;
    int half = machine().video.columns() / 2;
    for (int r = 7; r < machine().video.rows() - 1; ++r) s += shownRow(r, half) + "\n";
    return s;
  }
  std::string window1Cells() {
    std::string s;
    int half = machine().video.columns() / 2;
    for (int r = 7; r < machine().video.rows() - 1; ++r) s += rowText(r).substr(0, std::size_t(half)) + "\n";
    return s;
  }
  bool doubleByte() const { return options.codePage == 932; }
};

// --- the listing ------------------------------------------------------------

class LongNameListing : public LongNames, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(LongNameListing, EveryNameShowsAsItIsCutOnlyAtItsColumnsEnd) {
  auto [codePage, columns] = GetParam();
  options.codePage = codePage;
  options.columns = columns;
  open();
  std::string shown = window1Rows(), cells = window1Cells();
  bool wide = columns >= 200;
  // What the code page cannot hold is host text; control codes and bytes
  // that are no UTF-8 are escapes, in both builds, never "?".
  EXPECT_NE(shown.find("party 🎉.png "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" bad\\xff\\xfe.bin "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" esc\\x1b[31m "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" alsa-topology-conf "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" .hidden "), std::string::npos) << shown;
  EXPECT_EQ(cells.find('?'), std::string::npos) << cells;
  EXPECT_EQ(cells.find('\x1b'), std::string::npos) << cells;
  // Case twins are three rows, each itself.
  for (const char* twin : {" Readme ", " README ", " readme "})
    EXPECT_NE(shown.find(twin), std::string::npos) << twin;
  // The long names: whole in a wide window, cut with "~" at the column's
  // end (28 cells on 80 and 100 columns), never in a character.
  EXPECT_NE(shown.find(" My long name with spaces.txt "), std::string::npos) << shown;
  EXPECT_NE(
      shown.find(wide ? " A very long file name that will not fit.txt " : " A very long file name that ~ "),
      std::string::npos)
      << shown;
  // Cyrillic is host text in both builds: code page 932 has the letters,
  // but as pairs of two cells that a terminal draws in one column each.
  EXPECT_NE(shown.find(" Документы.txt "), std::string::npos) << shown;
  if (!doubleByte()) {
    EXPECT_NE(shown.find(" 日本語のファイル.txt "), std::string::npos) << shown;
    EXPECT_NE(
        shown.find(wide ? " 日本語のとても長いファイルの名前です.txt " : " 日本語のとても長いファイル ~ "),
        std::string::npos)
        << shown;
  } else {
    // Code page 932 holds the Japanese names: Shift-JIS cells.
    EXPECT_NE(
        cells.find(" \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x2E\x74\x78\x74 "),
        std::string::npos)
        << cells;
    EXPECT_NE(
        cells.find(wide ? " \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x82\xC6\x82\xC4\x82\xE0\x92\xB7\x82\xA2\x83\x74"
                          "\x83\x40\x83\x43\x83\x8B\x82\xCC\x96\xBC\x91\x4F\x82\xC5\x82\xB7\x2E\x74\x78\x74 "
                        : " \x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x82\xC6\x82\xC4\x82\xE0\x92\xB7\x82\xA2\x83\x74"
                          "\x83\x40\x83\x43\x83\x8B ~ "),
        std::string::npos)
        << cells;
  }
  // The details keep their places: the size of the 13-byte "esc" file and
  // the directory mark stand in the columns the layout gives them.
  LongLineLayout layout = LongLineFor(columns / 2 - 3);
  int row = 0;
  for (int r = 7; r < options.rows - 1 && !row; ++r)
    if (shownRow(r).find(" alsa-topology-conf") != std::string::npos) row = r;
  ASSERT_NE(row, 0);
  EXPECT_EQ(rowText(row).substr(std::size_t(2 + layout.nameCells), 8), "   <DIR>") << rowText(row);
  EXPECT_EQ(layout.date, columns > 80);
  EXPECT_EQ(layout.attributes, columns >= 200);
}

INSTANTIATE_TEST_SUITE_P(CodePagesAndWidths, LongNameListing,
                         ::testing::Combine(::testing::Values(437, 932), ::testing::Values(80, 100, 200)),
                         [](const auto& info) {
                           return "CodePage" + std::to_string(std::get<0>(info.param)) + "Columns" +
                                  std::to_string(std::get<1>(info.param));
                         });

class DosListing : public LongNames, public ::testing::WithParamInterface<int> {};

// With 829 off the windows are the DOS listing as ever: the same cells
// and colours as with no 829 line at all, 8.3 names and aliases, no host text.
TEST_P(DosListing, IsCellForCellTheListingWithoutTheSwitch) {
  options.columns = GetParam();
  writeKdDef(FilesKdDef());
  open();
  std::vector<std::string> text;
  std::vector<std::vector<std::uint8_t>> attrs;
  for (int r = 1; r <= options.rows; ++r) text.push_back(rowText(r)), attrs.push_back(rowAttrs(r));
  longView(false);
  again();
  for (int r = 1; r <= options.rows; ++r) {
    if (rowText(r).find("kBytes free") != std::string::npos) continue;  // the disk's figures move
    EXPECT_EQ(rowText(r), text[std::size_t(r - 1)]) << r;
    EXPECT_EQ(rowAttrs(r), attrs[std::size_t(r - 1)]) << r;
  }
  EXPECT_TRUE(machine().video.shownHostRuns().empty());
  EXPECT_TRUE(screenHas(" README      "));
  EXPECT_FALSE(screenHas("alsa-topology-conf"));
}

INSTANTIATE_TEST_SUITE_P(Widths, DosListing, ::testing::Values(80, 100, 200),
                         [](const auto& info) { return "Columns" + std::to_string(info.param); });

// --- searching and sorting ----------------------------------------------------

class LongNameCommands : public LongNames, public ::testing::WithParamInterface<int> {
 protected:
  LongNameCommands() { options.codePage = GetParam(); }
};

TEST_P(LongNameCommands, IncrementalSearchMatchesTheHostNamesShownWithoutRegardToCase) {
  const int all = int(std::size(kNames)) + 2;
  struct Case {
    const char* keys;  // each case in a run of its own
    std::vector<std::string> listed;
  } cases[] = {
      {"Ialsa-T\r", {"alsa-topology-conf"}},
      {"Ire\r", {"README", "Readme", "readme"}},
      {"IMY LONG\r", {"My long name with spaces.txt"}},  // a blank is typed, not an end
      {"Im.\r", {"My long name with spaces.txt"}},       // "m." is "m*.", as in the DOS search
      {"I\xd0\r", {}},                                   // no name begins so
      // The narrowed view stays; Esc gives back the view the search began
      // with, Backspace on nothing and CLEAR WINDOW the whole listing.
      {"Ialsa-T\rImy\x1b", {"alsa-topology-conf"}},
      {"Ialsa-T\rI\b", {}},
      {"Ialsa-T\rU", {}},
  };
  for (const Case& c : cases) {
    open();
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\b')
        typeBackspace(1);
      else
        typeKeys(std::string_view(k, 1));
    }
    again();
    std::vector<std::string> names = hostNames(kWindow1);
    if (c.listed.empty() && std::string_view(c.keys) != "I\xd0\r")
      EXPECT_EQ(int(names.size()), all) << c.keys;
    else
      EXPECT_EQ(names, c.listed) << c.keys;
    EXPECT_EQ(state().win(kWindow1).mask.str(), "*.*") << c.keys;  // the DOS mask stays
  }
}

TEST_P(LongNameCommands, SkipSearchGoesByTheFirstLetterShown) {
  open();
  typeKeys("S..\r");  // no DOS name but ".." begins with a dot: ".." first, then .hidden
  again();
  EXPECT_EQ(hostName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), ".hidden");
  typeKeys("Sp\r");
  again();
  EXPECT_EQ(hostName(kWindow1, top(kWindow1) + cursorRow(kWindow1)), "party 🎉.png");
}

TEST_P(LongNameCommands, SortsByTheHostNamesShown) {
  open();
  EXPECT_EQ(hostNames(kWindow1),
            std::vector<std::string>({"..", ".hidden", "A very long file name that will not fit.txt",
                                      "alsa-topology-conf", "bad\xff\xfe.bin", "esc\x1b[31m",
                                      "My long name with spaces.txt", "party 🎉.png", "README", "Readme",
                                      "readme", "Документы.txt", "日本語のとても長いファイルの名前です.txt",
                                      "日本語のファイル.txt"}));
  // By extension descending, the part after the last dot, then by name.
  longView(true, "900 Ef\r\n");
  again();
  std::vector<std::string> names = hostNames(kWindow1);
  names.resize(8);
  EXPECT_EQ(names, std::vector<std::string>({"..", "A very long file name that will not fit.txt",
                                             "My long name with spaces.txt", "Документы.txt",
                                             "日本語のとても長いファイルの名前です.txt",
                                             "日本語のファイル.txt", "party 🎉.png", "bad\xff\xfe.bin"}));
}

TEST_P(LongNameCommands, FileInformationAndTheCopyLineNameTheHostFile) {
  open();
  typeMoveToHost("party 🎉.png");
  typeKey('f');
  typeKey('c');
  again();
  EXPECT_TRUE(std::filesystem::exists(host("c/DST/party 🎉.png")));
  // The copy line scrolled the information up; both name the host file.
  std::string message = shownRow(2) + shownRow(3) + shownRow(4);
  EXPECT_NE(message.find("copy C:\\SRC\\party 🎉.png ---> C:\\DST\\party 🎉.png ...."), std::string::npos)
      << message;
  typeMoveToHost("party 🎉.png");
  typeKey('f');
  again();
  EXPECT_NE(shownRow(3).find("Path:C:\\SRC\\party 🎉.png"), std::string::npos) << shownRow(3);
}

TEST_P(LongNameCommands, ANameThatIsNoUtf8IsCopiedByItsBytesAndShownEscaped) {
  open();
  typeMoveToHost("bad\xff\xfe.bin");
  typeKey('c');
  again();
  EXPECT_TRUE(std::filesystem::exists(host("c/DST/bad\xff\xfe.bin")));
  EXPECT_TRUE(screenHas("copy C:\\SRC\\bad\\xff\\xfe.bin ---> C:\\DST\\bad\\xff\\xfe.bin ...."))
      << screenText();
}

// The lines of MOVE FILES, REMOVE FILES and the trash name the host files,
// each read before the file went.
TEST_P(LongNameCommands, MoveDeleteAndTrashLinesNameTheHostFiles) {
  struct Case {
    const char* name;
    char key;
    const char* extra;  // KD.DEF
    const char* line;
    const char* gone;  // the host file that is no longer in SRC
  } cases[] = {
      {"Документы.txt", 'm', "", "move C:\\SRC\\Документы.txt ---> C:\\DST\\Документы.txt ....",
       "c/SRC/Документы.txt"},
      {"party 🎉.png", 'd', "", "deleted C:\\SRC\\party 🎉.png ....", "c/SRC/party 🎉.png"},
      {"esc\x1b[31m", 'd', "831 +\r\n", "to the trash C:\\SRC\\esc\\x1b[31m ....", "c/SRC/esc\x1b[31m"},
  };
  setEnv("XDG_DATA_HOME", host("data"));
  for (const Case& c : cases) {
    longView(true, c.extra);
    open();
    typeMoveToHost(c.name);
    typeKey(c.key);
    again();
    EXPECT_FALSE(std::filesystem::exists(host(c.gone))) << c.name;
    std::string message = shownRow(2) + "\n" + shownRow(3) + "\n" + shownRow(4);
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
  }
}

// A copy onto names that are there, a directory it makes and a move it
// skips say so by the host names too, as the copy line does.
TEST_P(LongNameCommands, SameNameDirectoryAndSkipLinesNameTheHostFiles) {
  makeFile("c/DST/party 🎉.png", "there");
  makeFile("c/SRC/Папка/файл.txt", "in");
  struct Case {
    const char* host;
    std::string keys;
    const char* extra;  // KD.DEF
    std::vector<const char*> lines;
  } cases[] = {
      {"party 🎉.png",
       "c",
       "713 3\r\n",
       {"warning : C:\\DST\\party 🎉.png already exist .", "skip C:\\SRC\\party 🎉.png"}},
      {"party 🎉.png",
       "c",
       "713 2\r\n",
       {"C:\\DST\\party 🎉.png exists already. Choice overwrite or not ([y]/n)? "}},
      {"Папка", "c", "", {"Making directory C:\\DST\\Папка"}},
  };
  for (const Case& c : cases) {
    longView(true, c.extra);
    open();
    typeMoveToHost(c.host);
    typeKeys(c.keys);
    again();
    std::string message = shownRow(2) + "\n" + shownRow(3) + "\n" + shownRow(4);
    for (const char* line : c.lines)
      EXPECT_NE(message.find(line), std::string::npos) << line << "\n" << message;
  }
}

// The window's path line names a directory by its host names where the
// code page cannot show them as the terminal does.
TEST_P(LongNameCommands, ThePathLineNamesTheHostDirectory) {
  makeDir("c/SRC/Папка");
  longView(true, "000 [CR]\r\n");
  open();
  typeMoveToHost("Папка");
  type(key(scan::Enter, '\r'));
  again();
  if (GetParam() == 437) {
    EXPECT_NE(shownRow(6).find("C:\\SRC\\Папка\\*.*"), std::string::npos) << shownRow(6);
  }
  EXPECT_EQ(shownRow(6).find("~"), std::string::npos) << shownRow(6);  // never the alias
}

INSTANTIATE_TEST_SUITE_P(CodePages, LongNameCommands, ::testing::Values(437, 932),
                         [](const auto& info) { return "CodePage" + std::to_string(info.param); });

}  // namespace
}  // namespace kd::files_test
