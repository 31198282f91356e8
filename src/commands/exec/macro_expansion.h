// Command templates: plain text with "$" macros (the entry under the
// cursor, the window paths, the marked files, run options), "%NAME%"
// environment variables and ";" (or 14h) line separators, turned into the
// command lines of one or more passes.
//
// The lines are for the host's shell: every name and path a macro gives is
// the host name or host path, quoted as one shell word whatever it holds,
// so a template writer writes macros unquoted; the shell needs no "%"
// doubled inside such a word, nor in a script. "$C" on ".." gives .., on the
// directory's own entry "." (the directory itself). Environment values go
// in as they are. A "$" at the very end adds nothing; a "%" without a
// closing "%" stays as written, with the text after it. What the
// pre-expansion puts in has its "$", "%" and separators doubled, so the
// pass reads it as itself: a name holding ";" or "$?" is only a name.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kd {

struct Filer;

// Longest template and longest command line of a pass: what would not fit
// refuses the command instead of running a cut line.
constexpr std::size_t kTemplateCapacity = 255;

struct TemplateFlags {
  bool usesMarkedFiles = false;  // "$M", "$m", "$T" or "$t": maybe several passes
  bool noScreenSwitch = false;   // "$*": run inside the filer
  bool needsBatchFile = false;   // a line separator: the lines go through the batch file
  bool lastPass = true;          // no pass follows the current one
};

struct Expansion {
  std::string text;  // the template as prepared, shortened by ";]"
  TemplateFlags flags;
  std::string refusal;  // why the command does not run, when it does not
};

enum class Preparation { Ready, Abandoned, Refused };

// Pre-expansion (when "Extract macros" is on), the scan that notes the
// flags, writes the mark file list and asks at "$?", then "$R" through the
// directory tree. Esc in the input or the tree abandons the command.
Preparation PrepareTemplate(Filer& f, std::string_view title, std::string_view templ, Expansion& x);

// One pass: the lines before separators go to sink (empty ones dropped),
// the last line of the pass, trailing blanks removed, comes back. False:
// the command is refused (x.refusal says why).
bool ExpandPass(Filer& f, Expansion& x, std::vector<std::string>& sink, std::string& line);

}  // namespace kd
