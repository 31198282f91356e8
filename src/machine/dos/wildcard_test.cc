/*
 * Runs pairs of wildcard pattern and file name through upper-casing, splitting into fields and
 * field comparison, and checks the verdict. One test walks a table under code page 437, the other
 * uses double-byte names under 932. The same code page object goes into each step, so it has to
 * suit the bytes being compared.
 */
#include <gtest/gtest.h>

#include "machine/dos/dos_impl.h"

namespace kd {
namespace {

// What a search with the pattern finds, as the search compares them.
bool searchFinds(std::string_view pattern, std::string_view name, const dos_detail::CodePage& cp) {
  return dos_detail::matchFields(dos_detail::toFields(cp.upper(pattern), cp),
                                 dos_detail::toFields(cp.upper(name), cp), cp);
}

TEST(Wildcards, MatchAsDosMatchesEightThreeFields) {
  dos_detail::CodePage cp(437);
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // The rows pin down the edges of the field rules. "*." asks for an empty extension, so it takes
  // FOO but not FOO.TXT. "?" refuses AB because the second place of the pattern is blank.
  // LONGNAMEX has nine characters, and the ninth is dropped to fit the field.
  for (auto c :
       std::initializer_list<Case>{{"*.*", "FOO.TXT", true},
                                   {"*.*", "FOO", true},
                                   {"*", "FOO", true},
                                   {"*", "FOO.TXT", false},  // "*" is not "*.*"
                                   {"*.TXT", "FOO.TXT", true},
                                   {"*.TXT", "FOO.TX", false},
                                   {"F?O.*", "FOO.C", true},
                                   {"F?O.*", "FO.C", false},
                                   {"FOO?.*", "FOO.C", true},  // "?" matches the padding
                                   {"????????.???", "A.B", true},
                                   {"F*X.TXT", "FOOBAR.TXT", true},  // what follows "*" in a field is ignored
                                   {"*.T*", "A.TXT", true},
                                   {"*.T*", "A.C", false},
                                   {"foo.txt", "FOO.TXT", true},
                                   {"FOO.", "FOO", true},
                                   {"FOO.", "FOO.TXT", false},
                                   {"*.", "FOO", true},
                                   {"*.", "FOO.TXT", false},
                                   {"*.*", ".", true},
                                   {"*.*", "..", true},
                                   {"?", "A", true},
                                   {"?", "AB", false},
                                   {"LONGNAMEX.TXT", "LONGNAME.TXT", true}}) {
    // The rows share this one expectation, so the pattern and name are printed to tell which row
    // failed.
    EXPECT_EQ(searchFinds(c.pattern, c.name, cp), c.match) << c.pattern << " " << c.name;
  }
}

TEST(Wildcards, DoubleByteCharactersAreWholeInAField) {
  dos_detail::CodePage cp(932);
  EXPECT_TRUE(searchFinds("\x95\x5C*.*", "\x95\x5C\x83\x41.TXT", cp));
  // Differs from the name only in the second byte of the first pair, 5D against 5C, so comparing
  // lead bytes alone would wrongly match.
  EXPECT_FALSE(searchFinds("\x95\x5D*.*", "\x95\x5C\x83\x41.TXT", cp));
  EXPECT_TRUE(searchFinds("??.*", "\x95\x5C.TXT", cp));  // a pair fills two places
}

}  // namespace
}  // namespace kd
