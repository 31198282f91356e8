// The mask commands: the text typed at "Mask : " split into path and mask,
// the mask list, CLEAR WINDOW, CHOICE MARK and REWRITE DISP.
#include <algorithm>

#include "scenario/scenario.h"

namespace kd::scenario {
namespace {

// Plays whole filer sessions over a small tree and checks the path, mask and listing each window
// ends with. A test queues keys with type, typeText or typeMask; nothing happens until run, which
// builds a new machine, plays the queue and empties it. What a test reads afterwards is the state
// that last run left. A second run resumes from the state file of the first, so the two-step tests
// go on with the mask or listing already set.
class Masks : public Scenario {
 protected:
  // The tests count on this tree: under *.* the listing of C:\A has five entries, the four files
  // and one more. Two files match *.TXT and one matches *.C, so a file added here changes those
  // results.
  Masks() {
    makeDir("c/A");
    makeDir("c/B");
    makeFile("c/A/ONE.TXT");
    makeFile("c/A/TWO.TXT");
    makeFile("c/A/MAIN.C");
    makeFile("c/A/A");
    makeFile("c/B/X.C");
    makeDir("d");
    makeFile("d/ROOT.DOC");
    mapDrive('D', "d");
    startIn("c/A");
    settings("");
  }
  // Replaces the whole KD.DEF, so a test that needs one more line calls this again before run.
  // Rows from 401 are the mask list, each a key and a mask; 404 to 415 have no line, which the
  // beep test uses.
  void settings(const std::string& extra) {
    writeKdDef(std::string(kBasicKdDef) +
               "015 U\r\n024 M\r\n023 K\r\n025 C\r\n037 H\r\n"
               "813 -\r\n401 * *.*\r\n402 C *.C\r\n403 X *.TXT\r\n416 S *.DOC\r\n" +
               extra);
  }
  std::string mask(Window w) { return state().win(w).mask.str(); }
  std::vector<std::string> names(Window w) {
    std::vector<std::string> out;
    for (int k = 1; k <= listing(w).count; ++k) out.push_back(entryName(w, k));
    std::sort(out.begin(), out.end());
    return out;
  }
  // SET PATH MASK with the input cleared first, then text and Enter.
  void typeMask(std::string_view text, bool clear = true) {
    type(letter('m'));
    // The input opens with the window's path in it. Without Home the text goes after that path, so
    // *.TXT is read as C:\A\*.TXT.
    if (clear) type(key(scan::Home));
    typeText(text);
    type(key(scan::Enter, '\r'));
  }
};

// Test bodies reach the cases through GetParam and cannot name this type: inside a Scenario class,
// Typed means the fixture's own private struct.
struct Typed {
  const char* name;
  const char* text;
  bool clear;
  const char* path;
  const char* mask;
};

class SetPathMaskInput : public Masks, public ::testing::WithParamInterface<Typed> {};

TEST_P(SetPathMaskInput, GivesPathAndMask) {
  typeMask(GetParam().text, GetParam().clear);
  run();
  EXPECT_EQ(path(kWindow1), GetParam().path);
  EXPECT_EQ(mask(kWindow1), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetPathMaskInput,
    ::testing::Values(Typed{"AppendedMask", "*.TXT", false, "C:\\A\\", "*.TXT"},
                      Typed{"MaskAloneKeepsThePath", "*.C", true, "C:\\A\\", "*.C"},
                      Typed{"RootedDirectoryOnTheWindowsDrive", "\\B\\*.C", true, "C:\\B\\", "*.C"},
                      Typed{"ADriveRootAlone", "D:\\", true, "D:\\", "*.*"},
                      Typed{"NoFinalBackslashNamesAnEntry", "C:\\A", true, "C:\\", "A"},
                      Typed{"NameCutToEight", "ABCDEFGHIJK.TXT", true, "C:\\A\\", "ABCDEFGH.TXT"},
                      Typed{"ExtensionCutToThree", "*.TEXT", true, "C:\\A\\", "*.TEX"},
                      Typed{"FirstDotStartsTheExtension", "A.B.C", true, "C:\\A\\", "A.B.C"},
                      Typed{"RelativeDirectory", "..\\B\\", true, "C:\\B\\", "*.*"},
                      Typed{"TwelveCharactersOfJunk", "?*[]|<>+=;,\"", true, "C:\\A\\", "?*[]|<>+"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Masks, ADoubleByteNameIsCutBetweenCharacters) {
  // Set before run, because run builds the machine from options.
  options.codePage = 932;
  type({letter('m'), key(scan::Home)});
  type(letter('a'));
  for (int i = 0; i < 4; ++i) type({key(0, 0x88), key(0, 0x9F)});  // four kanji: nine bytes in all
  typeText(".TXT");
  type(key(scan::Enter, '\r'));
  run();
  // Eight bytes would hold the a, three kanji and half of the fourth (1 + 6 + 1). The half is
  // dropped as well, so seven bytes stand before the dot.
  EXPECT_EQ(mask(kWindow1), "a\x88\x9F\x88\x9F\x88\x9F.TXT");
}

// C:\DEEP\AAAAAAAA\...\HHHHHHHH\: 80 characters, more than a window path
// holds.
std::string DeepFolder() {
  std::string rel = "c/DEEP";
  for (char c = 'A'; c <= 'H'; ++c) rel += "/" + std::string(8, c);
  return rel;
}
// Spells the folder of DeepFolder as a DOS path; the letters and lengths in both loops must stay
// the same.
std::string DeepFolderTyped() {
  std::string typed = "C:\\DEEP\\";
  for (char c = 'A'; c <= 'H'; ++c) typed += std::string(8, c) + "\\";
  return typed;
}

TEST_F(Masks, ADeepFolderGetsADriveOfItsOwnAndTheMaskAfterTheLastBackslash) {
  makeFile(DeepFolder() + "/X.TXT");
  makeFile(DeepFolder() + "/Y.C");
  typeMask(DeepFolderTyped() + "*.TXT");
  run();
  // An ASSERT, since the lines below index into the path. Three characters are a drive root:
  // letter, colon, backslash.
  ASSERT_EQ(path(kWindow1).size(), 3u) << path(kWindow1);
  EXPECT_NE(path(kWindow1)[0], 'C');
  EXPECT_EQ(mask(kWindow1), "*.TXT");
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"X.TXT"}));
  EXPECT_TRUE(screenHas(path(kWindow1).substr(0, 2) + " is a new drive for a directory too deep for DOS."));
  EXPECT_FALSE(screenHas("The directory is gone"));
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Masks, ADeepFolderThatDoesNotExistChangesNothing) {
  typeMask(DeepFolderTyped() + "*.TXT");
  run();
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_EQ(beeps(), 1);
  EXPECT_TRUE(screenHas("Can not enter the directory."));
}

TEST_F(Masks, AppendedMaskListsOnlyThoseFiles) {
  typeMask("*.TXT", false);
  run();
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"ONE.TXT", "TWO.TXT"}));
  EXPECT_NE(rowText(6).find("C:\\A\\*.TXT"), std::string::npos);
}

TEST_F(Masks, EscChangesNothing) {
  type({letter('m'), key(scan::Home)});
  typeText("*.C");
  type(key(scan::Esc, 0x1B));
  run();
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_EQ(path(kWindow1), "C:\\A\\");
}

TEST_F(Masks, ChoicePathMaskByKeyAndByEnter) {
  type({letter('k'), letter('c')});
  run();
  EXPECT_EQ(mask(kWindow1), "*.C");
  EXPECT_EQ(names(kWindow1), (std::vector<std::string>{"MAIN.C"}));
  // The list opens on its first row again, not on the *.C chosen before, so two Downs reach row
  // 403.
  type({letter('k'), key(scan::Down), key(scan::Down), key(scan::Enter, '\r')});
  run();
  EXPECT_EQ(mask(kWindow1), "*.TXT");
}

TEST_F(Masks, ChoicePathMaskShowsFifteenRows) {
  type(letter('k'));
  run();  // the script ends while the list waits
  EXPECT_TRUE(screenHas("MASK LIST"));
  EXPECT_TRUE(screenHas("C: *.C"));
  EXPECT_FALSE(screenHas("S: *.DOC"));
}

// S has a line but is the sixteenth row, and three Downs from 401 stop on 404, which has none.
// Each run has a new machine, so its beep count starts at zero.
TEST_F(Masks, ChoicePathMaskBeepsForRowSixteenEscAndUnconfiguredRows) {
  for (auto keys : {std::vector<Keystroke>{letter('k'), letter('s')},
                    std::vector<Keystroke>{letter('k'), key(scan::Esc, 0x1B)},
                    std::vector<Keystroke>{letter('k'), key(scan::Down), key(scan::Down), key(scan::Down),
                                           key(scan::Enter, '\r')}}) {
    for (auto k : keys) type(k);
    run();
    EXPECT_EQ(mask(kWindow1), "*.*");
    EXPECT_EQ(beeps(), 1) << keys.size();
    EXPECT_FALSE(screenHas("MASK LIST"));
  }
}

TEST_F(Masks, ChoiceMarkThenClearWindow) {
  type({key(scan::Down), key(scan::Space, ' '), key(scan::Space, ' '), letter('h')});
  run();
  // Each Space marks an entry and moves on, so two presses mark two different entries.
  EXPECT_EQ(listing(kWindow1).count, 2);
  type(letter('c'));
  run();
  EXPECT_EQ(listing(kWindow1).count, 5);
  EXPECT_TRUE(markedInListing(kWindow1).empty());
}

TEST_F(Masks, ChoiceMarkWithoutMarksDoesNothing) {
  type(letter('h'));
  run();
  EXPECT_EQ(listing(kWindow1).count, 5);
}

TEST_F(Masks, RewriteResetsTheCurrentMaskAndKeepsTheOther) {
  typeMask("*.C");
  type(key(scan::Right));
  typeMask("*.TXT");
  type(key(scan::Left));
  type(letter('u'));
  run();
  EXPECT_EQ(mask(kWindow1), "*.*");
  EXPECT_EQ(mask(kWindow2), "*.TXT");
  EXPECT_NE(rowText(1).find("the Zorva's Filer"), std::string::npos);
}

TEST_F(Masks, RewriteCanResetTheOtherMaskToo) {
  // Without a line for 817, as in the test above, only the current window's mask is reset.
  settings("817 +\r\n");
  type(key(scan::Right));
  typeMask("*.TXT");
  type({key(scan::Left), letter('u')});
  run();
  EXPECT_EQ(mask(kWindow2), "*.*");
  EXPECT_EQ(listing(kWindow2).count, 5);
}

}  // namespace
}  // namespace kd::scenario
