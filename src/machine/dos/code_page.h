// Conversion between host names (UTF-8 bytes, or any bytes at all) and DOS
// text in the machine's code page, and the code page's character classes.
#pragma once
#include <iconv.h>
#include <string>
#include <string_view>

namespace kd::dos_detail {

class CodePage {
 public:
  explicit CodePage(int number);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  int number() const { return number_; }
  bool doubleByte() const { return number_ == 932; }
  bool isLead(unsigned char c) const {
    return doubleByte() && ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC));
  }
  // Host bytes to DOS text. False when the bytes are not valid UTF-8, hold
  // a character the code page lacks, or would not come back unchanged.
  bool fromHost(std::string_view host, std::string& out) const;
  // DOS text to host bytes; false for bytes that are no character.
  bool toHost(std::string_view text, std::string& out) const;
  // As fromHost, with "?" for what does not convert (environment values).
  std::string fromHostLossy(std::string_view host) const;

  // Upper case as DOS folds names: ASCII letters, and on 437 the accented
  // letters that have a capital; never the second byte of a pair.
  std::string upper(std::string_view text) const;
  void upperInPlace(char* text, std::size_t size) const;
  bool equalNoCase(std::string_view a, std::string_view b) const { return upper(a) == upper(b); }
  // Length of the character starting at i (1 or 2).
  std::size_t charLength(std::string_view text, std::size_t i) const {
    return (isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
  }

 private:
  bool convert(iconv_t cd, std::string_view in, std::string& out) const;
  int number_;
  iconv_t toCodePage_;
  iconv_t toUtf8_;
};

}  // namespace kd::dos_detail
