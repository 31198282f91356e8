// 8.3 names as the filer splits and matches them: a base of at most 8
// characters before the first dot, an extension of the dot and at most 3
// more; the wildcard test compares blank-padded fields as far as the
// pattern goes.
#pragma once
#include <string>
#include <string_view>

namespace kd {

struct SplitNameResult {
  std::string base;       // at most 8
  std::string extension;  // "." and what follows, at most 4 in all; may be empty
};

// README: README and ""; FOO.TXT: FOO and .TXT; "..": "" and ".."; "*.*": "*" and ".*".
SplitNameResult SplitName(std::string_view name);

// name: a full path or a bare name (its part after the last "\" or ":"
// counts); pattern: up to 12 characters, "*" filling the rest of its field
// with "?". A pattern without a dot compares only its own length, so "AB"
// matches every name that begins with AB. With double-byte text a second
// byte of 5Ch ends no directory.
bool NameMatchesPattern(std::string_view name, std::string_view pattern, bool doubleByte = false);

}  // namespace kd
