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
// closing "%" stays as written, with the text after it.
//
// What a macro or a variable put in is final: the prepared template keeps,
// byte by byte, which bytes are the template's own, and only those are read
// for macros, "%NAME%" and separators. A name holding ";", "%PATH%", "$?" or
// the byte 14h is only a name, whatever "%" the template holds around it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kd {

struct WindowLoad;

// Longest template a command or the typed line may hold. What the macros
// make of it has no limit: the host shell takes lines of any length.
constexpr std::size_t kTemplateCapacity = 255;

struct TemplateFlags {
  bool usesMarkedFiles = false;  // "$M", "$m", "$T" or "$t": maybe several passes
  bool noScreenSwitch = false;   // "$*": run inside the filer
  bool needsBatchFile = false;   // a line separator: the lines go through the batch file
  bool lastPass = true;          // no pass follows the current one
};

struct Expansion {
  std::string text;             // the template as prepared, shortened by ";]"
  std::vector<bool> fromMacro;  // for each byte of text: a macro's or a variable's, not the template's
  TemplateFlags flags;
  std::string refusal;  // why the command does not run, when it does not

  void prependTemplateText(std::string_view s) {
    text.insert(0, s);
    fromMacro.insert(fromMacro.begin(), s.size(), false);
  }
};

enum class Preparation { Ready, Abandoned, Refused };

// Both work on what a window load does: the windows' paths, cursors and
// listings give the names, the marks are taken pass by pass, the run flags
// of the companion's block are set, and the prompt of "$?" and the tree of
// "$R" draw on the console over the saved screen.

// Pre-expansion (when "Extract macros" is on), the scan that notes the
// flags, writes the mark file list and asks at "$?", then "$R" through the
// directory tree. Esc in the input or the tree abandons the command.
Preparation PrepareTemplate(const WindowLoad& v, std::string_view title, std::string_view templ,
                            Expansion& x);

// One pass: the lines before separators go to sink (empty ones dropped),
// the last line of the pass, trailing blanks removed, comes back. False:
// the command is refused (x.refusal says why).
bool ExpandPass(const WindowLoad& v, Expansion& x, std::vector<std::string>& sink, std::string& line);

}  // namespace kd
