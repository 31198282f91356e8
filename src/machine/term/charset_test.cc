// The terminal's character set from the locale, and what each set makes
// of the screen: the bytes the renderer sends for the frames, names and
// Japanese text, and without colours the pens it uses instead.
#include "machine/term/charset.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/term/renderer.h"

namespace kd {
namespace {

TEST(Charset, OfTheLocale) {
  struct Case {
    const char *lcAll, *lcCtype, *lang;
    Charset charset;
  };
  const Case cases[] = {
      {"", "", "", Charset::Ascii},  // unset: the C locale
      {"", "", "C", Charset::Ascii},
      {"", "", "POSIX", Charset::Ascii},
      {"", "", "C.UTF-8", Charset::Utf8},
      {"", "", "en_US.utf8", Charset::Utf8},
      {"", "", "de_DE.ISO-8859-1", Charset::Latin1},
      {"", "", "fr_FR.iso88591", Charset::Latin1},
      {"", "", "de_DE.ISO-8859-15", Charset::Latin9},
      {"", "", "fr_FR@euro", Charset::Latin9},
      {"", "", "ja_JP.eucJP", Charset::Ascii},
      {"", "", "ru_RU.KOI8-R", Charset::Ascii},
      {"", "", "en_US", Charset::Ascii},
      // LC_ALL over LC_CTYPE over LANG; an empty one does not count.
      {"C", "en_US.UTF-8", "en_US.UTF-8", Charset::Ascii},
      {"", "de_DE.ISO-8859-1", "en_US.UTF-8", Charset::Latin1},
      {"en_US.UTF-8", "C", "C", Charset::Utf8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(charsetOfLocale(c.lcAll, c.lcCtype, c.lang), c.charset)
        << c.lcAll << "|" << c.lcCtype << "|" << c.lang;
}

std::string inSet(char32_t cp, Charset charset) {
  std::string out;
  appendInCharset(out, cp, charset);
  return out;
}

TEST(Charset, EachCharacterInTheSetOrItsAsciiForm) {
  EXPECT_EQ(inSet(U'é', Charset::Utf8), "\xC3\xA9");
  EXPECT_EQ(inSet(U'é', Charset::Latin1), "\xE9");
  EXPECT_EQ(inSet(U'é', Charset::Latin9), "\xE9");
  EXPECT_EQ(inSet(U'é', Charset::Ascii), "?");
  EXPECT_EQ(inSet(U'€', Charset::Latin9), "\xA4");
  EXPECT_EQ(inSet(U'€', Charset::Latin1), "?");
  EXPECT_EQ(inSet(U'¤', Charset::Latin9), "?");  // 8859-15 has the euro sign there
  EXPECT_EQ(inSet(U'¤', Charset::Latin1), "\xA4");
  EXPECT_EQ(inSet(U'═', Charset::Latin1), "=");
  EXPECT_EQ(inSet(U'║', Charset::Ascii), "|");
  EXPECT_EQ(inSet(U'─', Charset::Ascii), "-");
  EXPECT_EQ(inSet(U'╔', Charset::Ascii), "+");
  EXPECT_EQ(inSet(U'┼', Charset::Ascii), "+");
  EXPECT_EQ(inSet(U'░', Charset::Ascii), "#");
  EXPECT_EQ(inSet(U'日', Charset::Latin1), "?");
}

TEST(Charset, HostTextTakesItsCellsExactly) {
  EXPECT_EQ(textInCharset("caf\xC3\xA9", 4, Charset::Latin1), "caf\xE9");
  EXPECT_EQ(textInCharset("caf\xC3\xA9", 4, Charset::Ascii), "caf?");
  EXPECT_EQ(textInCharset("\xE6\x97\xA5", 2, Charset::Latin1), "??");  // a wide character
  EXPECT_EQ(textInCharset("e\xCC\x81", 1, Charset::Latin1), "e");      // a combining accent
  EXPECT_EQ(textInCharset("\xE6\x97\xA5", 2, Charset::Utf8), "\xE6\x97\xA5");
}

Frame frameOf(std::string_view bytes, std::uint8_t attr = 0x07, bool doubleByte = false) {
  Frame f;
  f.rows = 1;
  f.columns = int(bytes.size());
  for (char c : bytes) f.cells.push_back(Cell{std::uint8_t(c), attr});
  f.cursorShape = 0x2000;
  f.doubleByte = doubleByte;
  return f;
}

TerminalControls controlsFor(Charset charset, bool colour = true) {
  TerminalControls c;
  c.charset = charset;
  c.colour = colour;
  return c;
}

bool allAscii(const std::string& bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The frame's corners and lines, and a name with an accent (code page 437
// 82h is é), as each set shows them.
TEST(RendererInCharset, FramesAndNamesOfEachLocale) {
  Frame f = frameOf("\xC9\xCD\xBB\xBA"
                    "caf\x82");
  std::string utf8 = renderFrame(nullptr, f, controlsFor(Charset::Utf8));
  EXPECT_NE(utf8.find("\u2554\u2550\u2557\u2551caf\u00E9"), std::string::npos);
  std::string latin1 = renderFrame(nullptr, f, controlsFor(Charset::Latin1));
  EXPECT_NE(latin1.find("+=+|caf\xE9"), std::string::npos);
  EXPECT_EQ(latin1.find("\xC3"), std::string::npos);
  std::string ascii = renderFrame(nullptr, f, controlsFor(Charset::Ascii));
  EXPECT_NE(ascii.find("+=+|caf?"), std::string::npos);
  EXPECT_TRUE(allAscii(ascii));
}

// A Shift-JIS kanji takes two cells and shows as two question marks where
// the set has no such character; a half-width katakana as one.
TEST(RendererInCharset, JapaneseOutsideUtf8FillsItsCells) {
  Frame f = frameOf("\x93\xFA"
                    "\xB1"
                    "A",
                    0x07, true);  // 日, ｱ, A
  std::string ascii = renderFrame(nullptr, f, controlsFor(Charset::Ascii));
  EXPECT_NE(ascii.find("???A"), std::string::npos) << ascii;
  EXPECT_TRUE(allAscii(ascii));
  std::string utf8 = renderFrame(nullptr, f, controlsFor(Charset::Utf8));
  EXPECT_NE(utf8.find("\u65E5\uFF71A"), std::string::npos);
}

bool hasColourSequence(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::string params = ";" + bytes.substr(at + 2, end - at - 2) + ";";
    for (int n = 30; n <= 49; ++n)
      if (params.find(";" + std::to_string(n) + ";") != std::string::npos) return true;
    for (int n = 90; n <= 107; ++n)
      if (params.find(";" + std::to_string(n) + ";") != std::string::npos) return true;
  }
  return false;
}

// Without colours: no colour parameter and no palette sequence; a bar (a
// background) is reverse video, a bright foreground bold, and a change
// back starts from a reset.
TEST(RendererWithoutColour, ReverseBoldAndBlinkOnly) {
  Frame a = frameOf("    ");
  Frame b = a;
  b.cells = {{'a', 0x0F}, {'b', 0x70}, {'c', 0x1E}, {'d', 0x87}};
  b.palette0 = 8;
  std::string bytes = renderFrame(&a, b, controlsFor(Charset::Utf8, false));
  EXPECT_EQ(bytes, "\x1b[H\x1b[0;1ma\x1b[0;7mbc\x1b[0;5md");
  EXPECT_FALSE(hasColourSequence(bytes));
  EXPECT_EQ(bytes.find("\x1b]4"), std::string::npos);
  std::string full = renderFrame(nullptr, b, controlsFor(Charset::Utf8, false));
  EXPECT_FALSE(hasColourSequence(full)) << full;
  EXPECT_EQ(full.find("\x1b]4"), std::string::npos);
  EXPECT_TRUE(hasColourSequence(renderFrame(nullptr, b, controlsFor(Charset::Utf8, true))));
}

}  // namespace
}  // namespace kd
