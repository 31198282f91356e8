/*
 * Writes a string to a real file in a temporary directory, opens it through a Dos whose drive C is
 * that directory, and steps a ViewText until reading ends. The tests check the lines that result.
 * The fixture owns the line store and block buffer, since the reader keeps only pointers to them.
 */
#include "commands/view/view_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdlib.h>
#include <vector>

#include "machine/memory/memory.h"

namespace kd {
namespace {

// A file read through ViewText to its end.
class ViewTextTest : public ::testing::Test {
 protected:
  ViewTextTest() {
    char name[] = "/tmp/kd-view-XXXXXX";
    root_ = mkdtemp(name);
  }
  ~ViewTextTest() override { std::filesystem::remove_all(root_); }

  std::vector<std::string> read(const std::string& content, int codePage = 437) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the open below.
    std::ofstream(root_ + "/T.TXT", std::ios::binary) << content;
    DosOptions o;
    o.drives['C'] = root_;
    o.hostCwd = root_;
    o.codePage = codePage;
    dos_ = std::make_unique<Dos>(memory_, o);
    std::uint16_t h = 0;
    EXPECT_EQ(dos_->open("C:\\T.TXT", open_mode::Read, h), DosError::Ok);
    ViewText text(*dos_, h, lines_.data(), buffer_.data());
    text.startFromTop();
    while (!text.ended()) text.readOne();
    std::vector<std::string> out;
    // The line still being filled counts too: "x\n" gives "x" and an empty line.
    for (int n = 1; n <= text.lineCount(); ++n) out.emplace_back(text.line(n).view());
    dos_->close(h);
    return out;
  }

  std::string root_;
  Memory memory_;
  std::unique_ptr<Dos> dos_;
  std::vector<ViewLine> lines_ = std::vector<ViewLine>(kViewLines);
  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kViewBlock);
};

TEST_F(ViewTextTest, ABrokenHostCharacterAfterTheFirstBlockShowsItsBytes) {
  // 4096 is 51 lines of 80 and 16 over. "(" cannot follow C3, so it is pushed back and read again
  // as itself.
  std::string text = std::string(4096, 'a') + "\xC3(\xC3\xA9";
  std::vector<std::string> got = read(text);
  EXPECT_EQ(got.back(), std::string(16, 'a') + "\xC3(\x82");
}

TEST_F(ViewTextTest, AHostCharacterCutByTheBlockEndIsKeptWhole) {
  // C3 is the last byte of the first block and A9 the first of the second.
  std::string text = std::string(4095, 'a') + "\xC3\xA9";
  EXPECT_EQ(read(text).back(), std::string(15, 'a') + "\x82");
}

TEST_F(ViewTextTest, AWideCharacterIsNotCutByTheWrap) {
  std::string hiragana = "\xE3\x81\x82";  // two columns in Shift-JIS
  std::string text = std::string(79, 'a') + hiragana;
  std::vector<std::string> got = read(text, 932);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(79, 'a'));
  EXPECT_EQ(got[1], "\x82\xA0");
}

TEST_F(ViewTextTest, ReadingStopsAfterLine255) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "x\n";
  std::vector<std::string> got = read(text);
  EXPECT_EQ(got.size(), 255u);
}

TEST_F(ViewTextTest, BinaryBytesNeverGiveControlCharacters) {
  std::string text;
  // Bytes below 20h become carets, blanks or line moves: 1Fh shows as "^_".
  for (int i = 0; i < 256; ++i) text.push_back(char(i));
  for (const std::string& line : read(text))
    for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
}

}  // namespace
}  // namespace kd
