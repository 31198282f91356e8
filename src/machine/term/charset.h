// What the terminal's character set can show, from the locale: UTF-8
// shows every glyph; a single-byte set of a locale (ISO 8859-1 to -15,
// KOI8-R, CP1251 ...) shows its own characters as single bytes, the frames
// too where it has line-drawing characters (KOI8-R does); anything else (C,
// POSIX, a multi-byte set other than UTF-8) gets ASCII. A character the set
// lacks is sent as its nearest ASCII form (the line-drawing characters of
// the frames as + - = |, shades as #) or as "?", never as bytes the
// terminal would show as garbage.
#pragma once
#include <string>
#include <string_view>

#include "machine/term/single_byte_sets.h"

namespace kd {

class Charset {
 public:
  static const Charset Utf8, Ascii, Latin1, Latin9;
  // The single-byte set a locale names by KEY ("koi8r"); ASCII for none.
  static Charset ofCodeset(std::string_view key);

  constexpr Charset() = default;  // UTF-8
  bool isUtf8() const { return kind_ == Kind::Utf8; }
  bool isSingleByte() const { return kind_ == Kind::SingleByte; }
  const char* name() const;  // "UTF-8", "ASCII", or iconv's name of the set
  // The character of a byte from 80h up; 0 when it stands for none shown.
  char32_t codePointOfByte(unsigned char byte) const;
  // The byte from A0h up that shows a character, 0 when there is none.
  unsigned char byteOf(char32_t cp) const;
  friend bool operator==(const Charset&, const Charset&) = default;

 private:
  enum class Kind { Utf8, SingleByte, Ascii };
  constexpr Charset(Kind kind, const SingleByteSet* set) : kind_(kind), set_(set) {}
  Kind kind_ = Kind::Utf8;
  const SingleByteSet* set_ = nullptr;
};

// The locale's character set as LC_ALL, else LC_CTYPE, else LANG names it
// (the first that is set and not empty); unset is the C locale.
Charset charsetOfLocale(std::string_view lcAll, std::string_view lcCtype, std::string_view lang);
Charset charsetFromEnvironment();

// Appends one printable code point in the set: one or more bytes.
void appendInCharset(std::string& out, char32_t cp, Charset charset);

// Printable UTF-8 text that takes `cells` columns, in a set of one byte a
// column: each character in the set or its ASCII form, then filled with
// "?" (a wide character) or cut (a combining one) to exactly that width.
std::string textInCharset(std::string_view utf8, int cells, Charset charset);

// The ASCII form of a character outside ASCII: "?" when it has none.
char asciiForm(char32_t cp);

}  // namespace kd
