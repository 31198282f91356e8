// The terminal's character set from the locale, and what each set makes
// of the screen: the bytes the renderer sends for the frames, names and
// Japanese text, and without colours the pens it uses instead.
#include "machine/term/charset.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

#include "machine/term/renderer.h"

namespace kd {
namespace {

TEST(Charset, OfTheLocale) {
  struct Case {
    const char *lcAll, *lcCtype, *lang, *charset;
  };
  const Case cases[] = {
      {"", "", "", "ASCII"},  // unset: the C locale
      {"", "", "C", "ASCII"},
      {"", "", "POSIX", "ASCII"},
      {"", "", "C.UTF-8", "UTF-8"},
      {"", "", "en_US.utf8", "UTF-8"},
      {"", "", "de_DE.ISO-8859-1", "ISO-8859-1"},
      {"", "", "fr_FR.iso88591", "ISO-8859-1"},
      {"", "", "de_DE.ISO-8859-15", "ISO-8859-15"},
      {"", "", "fr_FR@euro", "ISO-8859-15"},
      {"", "", "pl_PL.ISO-8859-2", "ISO-8859-2"},
      {"", "", "ru_RU.KOI8-R", "KOI8-R"},
      {"", "", "uk_UA.koi8u", "KOI8-U"},
      {"", "", "bg_BG.CP1251", "CP1251"},
      {"", "", "ka_GE.GEORGIAN-PS", "GEORGIAN-PS"},
      {"", "", "ja_JP.eucJP", "ASCII"},  // a multi-byte set
      {"", "", "zh_CN.GB18030", "ASCII"},
      {"", "", "en_US", "ASCII"},
      // LC_ALL over LC_CTYPE over LANG; an empty one does not count.
      {"C", "en_US.UTF-8", "en_US.UTF-8", "ASCII"},
      {"", "de_DE.ISO-8859-1", "en_US.UTF-8", "ISO-8859-1"},
      {"en_US.UTF-8", "C", "C", "UTF-8"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(charsetOfLocale(c.lcAll, c.lcCtype, c.lang).name(), c.charset)
        << c.lcAll << "|" << c.lcCtype << "|" << c.lang;
}

// The tables say what iconv says of every byte they show, show no control
// (nothing below A0h), and each character at one byte only; the sets
// keep most of their characters (only those a terminal does not show in
// one cell, such as combining marks, are left out).
TEST(Charset, EveryTableIsWhatIconvMakesOfItsBytes) {
  for (std::size_t n = 0; n < kSingleByteSetCount; ++n) {
    const SingleByteSet& set = kSingleByteSets[n];
    iconv_t cd = iconv_open("UTF-32LE", set.name);
    ASSERT_NE(cd, iconv_t(-1)) << set.name;
    int shown = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      char32_t cp = set.upper[byte - 0x80];
      if (!cp) continue;
      ++shown;
      char in = char(byte);
      char32_t out = 0;
      char *from = &in, *to = reinterpret_cast<char*>(&out);
      std::size_t inLeft = 1, outLeft = sizeof out;
      EXPECT_NE(iconv(cd, &from, &inLeft, &to, &outLeft), std::size_t(-1)) << set.name << " " << byte;
      iconv(cd, nullptr, nullptr, &to, &outLeft);  // CP1255 holds a letter back for its marks
      EXPECT_EQ(out, cp) << set.name << " " << byte;
      EXPECT_GE(cp, 0xA0u) << set.name << " " << byte;
      for (int other = byte + 1; other <= 0xFF; ++other)
        EXPECT_NE(set.upper[other - 0x80], cp) << set.name << " " << byte << " " << other;
    }
    iconv_close(cd);
    EXPECT_GE(shown, 32) << set.name;  // Arabic keeps the fewest
  }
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
  Charset koi8r = Charset::ofCodeset("koi8r"), cp1251 = Charset::ofCodeset("cp1251");
  EXPECT_EQ(inSet(U'д', koi8r), "\xC4");
  EXPECT_EQ(inSet(U'д', cp1251), "\xE4");
  EXPECT_EQ(inSet(U'╔', koi8r), "\xA5");
  EXPECT_EQ(inSet(U'═', koi8r), "\xA0");
  EXPECT_EQ(inSet(U'╔', cp1251), "+");
  // Characters KOI8-R and CP1251 keep at 80h-9Fh go as their ASCII form.
  EXPECT_EQ(inSet(U'─', koi8r), "-");
  EXPECT_EQ(inSet(U'░', koi8r), "#");
  EXPECT_EQ(inSet(U'Ђ', cp1251), "?");
  EXPECT_EQ(inSet(U'é', koi8r), "?");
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
  std::string koi8r = renderFrame(nullptr, f, controlsFor(Charset::ofCodeset("koi8r")));
  EXPECT_NE(koi8r.find("\xA5\xA0\xA8\xA1"
                       "caf?"),
            std::string::npos)
      << koi8r;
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
