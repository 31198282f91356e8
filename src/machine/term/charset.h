// What the terminal's character set can show, from the locale: UTF-8
// shows every glyph; ISO 8859-1 and 8859-15 show their own characters as
// single bytes; anything else (C, POSIX) gets ASCII. A character the set
// lacks is sent as its nearest ASCII form (the line-drawing characters of
// the frames as + - = |, shades as #) or as "?", never as bytes the
// terminal would show as garbage.
#pragma once
#include <string>
#include <string_view>

namespace kd {

enum class Charset { Utf8, Latin1, Latin9, Ascii };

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

// The character of a byte of an 8-bit set (Latin-1 or Latin-9).
char32_t codePointOfByte(unsigned char byte, Charset charset);

// The ASCII form of a character outside ASCII: "?" when it has none.
char asciiForm(char32_t cp);

}  // namespace kd
