// Code page 437 converts through its own table; it must agree with the C
// library's converter on every character, in both directions.
#include "machine/dos/code_page.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace kd::dos_detail {
namespace {

// The C library's answer: converted and back unchanged, else nothing.
bool libraryFromHost(iconv_t to437, iconv_t toUtf8, const std::string& host, std::string& out) {
  auto run = [](iconv_t cd, const std::string& in, std::string& result) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[64];
    char* src = const_cast<char*>(in.data());
    char* dst = buffer;
    std::size_t left = in.size(), room = sizeof buffer;
    std::size_t r = iconv(cd, &src, &left, &dst, &room);
    result.assign(buffer, std::size_t(dst - buffer));
    return r == 0 && left == 0;
  };
  std::string back;
  return run(to437, host, out) && run(toUtf8, out, back) && back == host;
}

std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

class CodePage437 : public ::testing::Test {
 protected:
  void SetUp() override {
    to437_ = iconv_open("CP437", "UTF-8");
    toUtf8_ = iconv_open("UTF-8", "CP437");
    if (to437_ == iconv_t(-1) || toUtf8_ == iconv_t(-1)) GTEST_SKIP() << "no CP437 converter here";
  }
  void TearDown() override {
    if (to437_ != iconv_t(-1)) iconv_close(to437_);
    if (toUtf8_ != iconv_t(-1)) iconv_close(toUtf8_);
  }
  CodePage cp_{437};
  iconv_t to437_ = iconv_t(-1), toUtf8_ = iconv_t(-1);
};

TEST_F(CodePage437, EveryByteBecomesTheLibrarysCharacterAndComesBack) {
  for (int b = 0; b < 256; ++b) {
    std::string text(1, char(b)), host, expected, back;
    ASSERT_TRUE(cp_.toHost(text, host)) << b;
    ASSERT_TRUE(libraryFromHost(toUtf8_, to437_, text, expected)) << b;  // 437 to UTF-8
    EXPECT_EQ(host, expected) << b;
    ASSERT_TRUE(cp_.fromHost(host, back)) << b;
    EXPECT_EQ(back, text) << b;
  }
}

TEST_F(CodePage437, EveryCodePointConvertsExactlyWhenTheLibrarysDoes) {
  for (char32_t c = 0x80; c < 0x20000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string host = "a" + utf8(c) + "b", ours, theirs;
    bool got = cp_.fromHost(host, ours);
    bool want = libraryFromHost(to437_, toUtf8_, host, theirs);
    ASSERT_EQ(got, want) << std::hex << unsigned(c);
    if (want) {
      EXPECT_EQ(ours, theirs) << std::hex << unsigned(c);
    }
  }
}

TEST_F(CodePage437, MalformedUtf8NeverConverts) {
  for (const char* bad : {"\xC3", "\xC3(", "\xC0\xA9", "\xC1\xBF", "\xE0\x80\x80", "\xE2\x94", "\xED\xA0\x80",
                          "\xED\xBF\xBF", "\xF0\x9F\x98\x80", "\x80", "\xFF", "x\xC3"}) {
    std::string out;
    EXPECT_FALSE(cp_.fromHost(bad, out)) << bad;
  }
}

TEST(CodePage, LossyFormKeepsWhatConverts) {
  CodePage cp(437);
  EXPECT_EQ(cp.fromHostLossy("caf\xC3\xA9 \xE2\x82\xAC!"), "caf\x82 ?!");  // e acute; no euro sign
}

// Names fold as DOS folds them: letters and the accented capitals of 437,
// never the second byte of a double-byte pair (which may be a letter).
TEST(CodePage, UpperFoldsLettersButNotTheSecondByteOfAPair) {
  CodePage cp437(437), cp932(932);
  struct Case {
    const CodePage& cp;
    std::string_view text, upper;
  } cases[] = {
      {cp437, "read me.txt", "READ ME.TXT"},
      {cp437, "\x81-\x87", "\x9A-\x80"},    // u umlaut, c cedilla
      {cp932, "a\x82\x61z", "A\x82\x61Z"},  // 82h 61h is one character
      {cp932, "z\x82", "Z\x82"},            // a lead byte at the end stands alone
      {cp932, "\xB1_x", "\xB1_X"},          // half-width katakana is no lead
  };
  for (const Case& c : cases) EXPECT_EQ(c.cp.upper(c.text), c.upper) << c.text;
}

}  // namespace
}  // namespace kd::dos_detail
