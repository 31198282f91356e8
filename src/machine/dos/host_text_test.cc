/*
 * Checks the conversion of UTF-8 host text to the bytes of a DOS code page: first whether bytes
 * are UTF-8 at all, then one character, then a whole text and where it first lost something. Each
 * test boots the machine before it asks, since the code page given to boot decides the bytes
 * expected.
 */
#include "machine/dos/dos_fixture.h"

namespace kd::testing_dos {
namespace {

class HostTextTest : public DosTest {};

TEST_F(HostTextTest, TellsHostTextFromCodePageBytes) {
  boot();
  EXPECT_TRUE(dos->isHostText("plain ascii\r\n", true));
  EXPECT_TRUE(dos->isHostText("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true));
  // C9h leads a two-byte character, but CDh is no continuation byte (80h to BFh).
  EXPECT_FALSE(dos->isHostText("\xC9\xCD\xBB box of code page 437", true));
  EXPECT_FALSE(dos->isHostText("\x82\xA0 Shift-JIS", true));
  EXPECT_FALSE(dos->isHostText("\xC0\x80", true));          // overlong
  EXPECT_FALSE(dos->isHostText("\xED\xA0\x80", true));      // a surrogate
  EXPECT_TRUE(dos->isHostText("end cut \xE2\x82", false));  // the rest comes in the next block
  EXPECT_FALSE(dos->isHostText("end cut \xE2\x82", true));
}

TEST_F(HostTextTest, CharactersOfCodePage437) {
  boot();
  DosText out;
  EXPECT_EQ(dos->hostCharacterLength(0xC3), 2u);
  EXPECT_EQ(dos->hostCharacterLength(0xE2), 3u);
  EXPECT_EQ(dos->hostCharacterLength(0xF0), 4u);
  EXPECT_EQ(dos->hostCharacterLength(0x80), 0u);
  // C1h could only lead an overlong form of an ASCII character, so it starts nothing, like the
  // lone continuation byte 80h.
  EXPECT_EQ(dos->hostCharacterLength(0xC1), 0u);
  ASSERT_TRUE(dos->hostCharacter("\xC3\xA9", out));  // e acute
  EXPECT_EQ(out, "\x82");
  ASSERT_TRUE(dos->hostCharacter("\xE2\x94\x80", out));  // box drawing horizontal
  EXPECT_EQ(out, "\xC4");
  // A character the code page lacks still returns true, with a substitute in out; false is for
  // bytes that are cut short or malformed.
  ASSERT_TRUE(dos->hostCharacter("\xE2\x82\xAC", out));  // the euro sign is not in 437
  EXPECT_EQ(out, dos->replacementCharacter());
  ASSERT_TRUE(dos->hostCharacter("\xF0\x9F\x98\x80", out));
  EXPECT_EQ(out, "\xFE");
  EXPECT_FALSE(dos->hostCharacter("\xC3", out));
  EXPECT_FALSE(dos->hostCharacter("\xC3\x41", out));
}

TEST_F(HostTextTest, CharactersOfCodePage932) {
  boot(932);
  DosText out;
  ASSERT_TRUE(dos->hostCharacter("\xE3\x81\x82", out));  // hiragana a
  EXPECT_EQ(out, "\x82\xA0");
  ASSERT_TRUE(dos->hostCharacter("\xEF\xBD\xB1", out));  // half-width katakana a
  EXPECT_EQ(out, "\xB1");
  ASSERT_TRUE(dos->hostCharacter("\xF0\x9F\x98\x80", out));
  // The substitute takes two bytes here, against one in 437.
  EXPECT_EQ(out, "\x81\xAC");
}

struct HostText {
  int codePage;
  const char* host;
  const char* dos;
  // Counted in host bytes: the katakana of the last case takes three there but one in DOS, so the
  // euro sign is lost at 3, not 1.
  std::size_t firstLost;
};

TEST_F(HostTextTest, AWholeTextInTheCodePage) {
  constexpr std::size_t kNone = std::string_view::npos;
  // Literals are split where a hex digit follows an escape, which would otherwise take it in.
  const HostText cases[] = {
      {437,
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x95\x90\r\n",
       "Gr\x81\xE1"
       "e \xCD\r\n",
       kNone},
      {437,
       "a\xE8\xA1\xA8"
       "b",
       "a?b", 1},                                                          // a kanji
      {437, "\xE2\x99\xAA", "?", 0},                                       // a note: 0Dh, a control code
      {437, "ok\xC3", "ok?", 2},                                           // cut short
      {932, "\xE8\xA1\xA8\xE7\xA4\xBA\\x", "\x95\x5C\x8E\xA6\\x", kNone},  // a second byte of 5Ch
      {932, "\xEF\xBD\xB1\xE2\x82\xAC", "\xB1?", 3},  // half-width katakana, the euro sign
  };
  for (const HostText& c : cases) {
    boot(c.codePage);
    // Starts at 0, so a text without loss passes only if the call itself writes npos.
    std::size_t lost = 0;
    EXPECT_EQ(dos->hostTextAsDos(c.host, &lost), c.dos) << c.host;
    EXPECT_EQ(lost, c.firstLost) << c.host;
  }
}

}  // namespace
}  // namespace kd::testing_dos
