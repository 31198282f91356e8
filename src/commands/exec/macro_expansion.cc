#include "commands/exec/macro_expansion.h"

#include <algorithm>
#include <optional>

#include "base/dos_names.h"
#include "base/path.h"
#include "base/text.h"
#include "commands/exec/work_file.h"
#include "commands/tree/directory_tree.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/mark_file.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr char kAltSeparator = 0x14;
constexpr std::size_t kEnvNameLimit = 31;

bool IsSeparator(char c) { return c == ';' || c == kAltSeparator; }
bool IsValueMacro(char c) { return std::string_view("CcXxDdPpOo").find(c) != std::string_view::npos; }

using WordForm = Dos::WordForm;

// --- the values ------------------------------------------------------------

std::optional<std::string> Word(Filer& f, std::string_view dosPath, WordForm form) {
  DosText word;
  if (!ok(f.machine.dos.shellWord(dosPath, form, word))) return std::nullopt;
  return word;
}

// A name of window w as a word; ".." and the directory's own entry are the
// shell's own names for those directories.
std::optional<std::string> NameWord(Filer& f, Window w, std::string_view name, bool base) {
  if (name == "..") return std::string("..");
  if (name == "*.*") return std::string(".");
  return Word(f, f.state().win(w).path.str() + std::string(name), base ? WordForm::Base : WordForm::Name);
}

std::optional<std::string> CursorWord(Filer& f, bool base) {
  int k = CurrentEntryIndex(f.state(), f.listings());
  if (k < 1 || k > Count(f.state(), f.listings())) return std::string("''");
  MapListing(f.storage, f.machine.ems);
  return NameWord(f, CurrentWindow(f.state()), Entry(f.listings(), CurrentWindow(f.state()), k).name.view(),
                  base);
}

std::optional<std::string> DirectoryWord(Filer& f, std::string_view path, bool slash) {
  return Word(f, std::string(path) + ".", slash ? WordForm::DirectoryWithSlash : WordForm::Path);
}

std::optional<std::string> ValueOf(Filer& f, char letter) {
  switch (letter) {
    case 'C':
    case 'c': return CursorWord(f, false);
    case 'X':
    case 'x': return CursorWord(f, true);
    case 'D':
    case 'd': return Word(f, CurrentPath(f.state()).str().substr(0, 2) + "\\", WordForm::Path);
    case 'P': return DirectoryWord(f, CurrentPath(f.state()).view(), false);
    case 'p': return DirectoryWord(f, CurrentPath(f.state()).view(), true);
    case 'O': return DirectoryWord(f, OtherPath(f.state()).view(), false);
    case 'o': return DirectoryWord(f, OtherPath(f.state()).view(), true);
  }
  return std::nullopt;
}

std::string Environment(Filer& f, std::string_view name) {
  std::string upper(name.substr(0, kEnvNameLimit));
  UpperCaseInPlace(upper, f.doubleByte());
  return f.machine.dos.getEnv(upper);
}

// The "%" that closes a variable name started before from: the next "%"
// of the template's own text, with no byte of a macro's in between.
std::size_t ClosingPercent(const Expansion& x, std::size_t from) {
  for (std::size_t j = from; j < x.text.size() && !x.fromMacro[j]; ++j)
    if (x.text[j] == '%') return j;
  return std::string::npos;
}

bool OwnAt(const Expansion& x, std::size_t i) { return i < x.text.size() && !x.fromMacro[i]; }

// Text built with the origin of each byte.
struct Marked {
  std::string text;
  std::vector<bool> fromMacro;
  void put(std::string_view s, bool macro) {
    text += s;
    fromMacro.insert(fromMacro.end(), s.size(), macro);
  }
  void put(char c, bool macro) { put(std::string_view(&c, 1), macro); }
};

// After the user edited the line, the runs that macros had put in and that
// are still there whole, in their order, stay final; everything else is
// what the user typed, the template's own text.
std::vector<bool> OriginsAfterEdit(const std::string& before, const std::vector<bool>& fromMacro,
                                   const std::string& after) {
  std::vector<bool> out(after.size(), false);
  std::size_t at = 0;
  for (std::size_t i = 0; i < before.size();) {
    if (!fromMacro[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < before.size() && fromMacro[end]) ++end;
    std::size_t found = after.find(std::string_view(before).substr(i, end - i), at);
    if (found != std::string::npos) {
      std::fill(out.begin() + long(found), out.begin() + long(found + end - i), true);
      at = found + end - i;
    }
    i = end;
  }
  return out;
}

bool Refuse(Expansion& x, std::string_view why) {
  x.refusal = why;
  return false;
}

bool NameNotFound(Expansion& x) {
  return Refuse(x, tr("A name of the command line can not be found: nothing runs."));
}
bool TooLong(Expansion& x) { return Refuse(x, tr("The command line is too long: nothing runs.")); }

// --- pre-expansion ---------------------------------------------------------

bool PreExpand(Filer& f, Expansion& x) {
  const std::string& c = x.text;
  Marked out;
  for (std::size_t i = 0; i < c.size();) {
    if (x.fromMacro[i]) {
      out.put(c[i++], true);
    } else if (c[i] == '$' && OwnAt(x, i + 1)) {
      if (IsValueMacro(c[i + 1])) {
        std::optional<std::string> v = ValueOf(f, c[i + 1]);
        if (!v) return NameNotFound(x);
        out.put(*v, true);
      } else {
        out.put(std::string_view(c).substr(i, 2), false);
      }
      i += 2;
    } else if (c[i] == '%' && OwnAt(x, i + 1) && c[i + 1] == '%') {
      out.put("%%", false);
      i += 2;
    } else if (std::size_t close = c[i] == '%' ? ClosingPercent(x, i + 1) : std::string::npos;
               close != std::string::npos) {
      out.put(Environment(f, std::string_view(c).substr(i + 1, close - i - 1)), true);
      i = close + 1;
    } else {
      out.put(c[i++], false);
    }
  }
  x.text = std::move(out.text);
  x.fromMacro = std::move(out.fromMacro);
  return true;
}

// --- the scan --------------------------------------------------------------

// The "$?" input: a DOS-like prompt, the line edited where "$?" stood.
bool AskCommandLine(Filer& f, std::string_view title, Expansion& x, std::size_t at) {
  ClearMessageArea(f.screen);
  if (!title.empty()) WriteLine(f.screen, std::string(title) + " --- ");
  WriteText(f.screen,
            DisplayForm(f.screen, f.startup.longNames,
                        ExpandPath(f.machine.dos, CurrentPath(f.state()).str() + ".", f.doubleByte())) +
                ">");
  x.text.erase(at, 2);
  x.fromMacro.erase(x.fromMacro.begin() + long(at), x.fromMacro.begin() + long(at + 2));
  std::string edited = x.text;
  // The names already in the line are never cut: what is typed may add a
  // template's length.
  f.abortFlag =
      !LineInput(f.screens(), f.state(), edited, edited.size() + kTemplateCapacity, int(at) + 1, true);
  x.fromMacro = OriginsAfterEdit(x.text, x.fromMacro, edited);
  x.text = std::move(edited);
  if (!f.abortFlag) return true;
  f.state().waitKeyFlag = 0;
  f.state().followDirFlag = 0;
  return false;
}

void WriteMarkFileFor(Filer& f, char letter) {
  if (letter == 'F') {
    if (MarkListEmpty(f.marks) && CurrentEntryIndex(f.state(), f.listings()) >= 1 &&
        CurrentEntryIndex(f.state(), f.listings()) <= Count(f.state(), f.listings()))
      MarkEntry(f.marking(), CurrentWindow(f.state()), CurrentEntryIndex(f.state(), f.listings()));
    WriteMarkedList(f.windowLoad());
  } else {
    WriteWindowList(f.windowLoad(), CurrentWindow(f.state()));
  }
}

// A macro pair is stepped over whole, so "$$R" is a "$" and an R, and a
// name that holds "$?" (doubled by the pre-expansion) never asks.
Preparation Scan(Filer& f, std::string_view title, Expansion& x) {
  bool preExpand = f.settings.on(sw::ShowMacroExpansion);
  for (bool again = true; again;) {
    again = false;
    if (preExpand && !PreExpand(f, x)) return Preparation::Refused;
    std::string& c = x.text;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      if (x.fromMacro[i]) continue;
      if (IsSeparator(c[i]) && !(OwnAt(x, i + 1) && c[i + 1] == c[i])) x.flags.needsBatchFile = true;
      if (c[i] != '$' || !OwnAt(x, i + 1)) continue;
      char m = c[i + 1];
      if (m == 'T' || m == 't' || m == 'M' || m == 'm') {
        x.flags.usesMarkedFiles = true;
        x.flags.lastPass = false;
      } else if (m == '*') {
        x.flags.noScreenSwitch = true;
      } else if (m == 'F' || m == 'A' || m == 'a') {
        WriteMarkFileFor(f, m);
      } else if (m == '?') {
        if (!AskCommandLine(f, title, x, i)) return Preparation::Abandoned;
        x.flags.lastPass = true;
        again = true;
        break;
      }
      ++i;
    }
  }
  const std::string& c = x.text;
  std::size_t n = c.size();
  if (n >= 1 && OwnAt(x, n - 1) && IsSeparator(c[n - 1]) &&
      (n == 1 || !OwnAt(x, n - 2) || c[n - 2] != c[n - 1]))
    x.flags.needsBatchFile = true;
  return Preparation::Ready;
}

// "$R": the directory chosen goes in as a word, final like any macro's,
// and is not scanned again.
Preparation ChooseDirectories(Filer& f, Expansion& x) {
  std::string& c = x.text;
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (x.fromMacro[i] || c[i] != '$' || !OwnAt(x, i + 1)) continue;
    if (c[i + 1] != 'R' && c[i + 1] != 'r') {
      ++i;
      continue;
    }
    std::string chosen = DirectoryTree(f.screens(), f.dosBlocks(), OtherWindow(f.state()),
                                       tr(" Choice Directory "), CurrentPath(f.state()).view());
    if (chosen.empty()) return Preparation::Abandoned;
    std::optional<std::string> word = Word(f, chosen, WordForm::DirectoryWithSlash);
    if (!word) {
      NameNotFound(x);
      return Preparation::Refused;
    }
    c.replace(i, 2, *word);
    x.fromMacro.erase(x.fromMacro.begin() + long(i), x.fromMacro.begin() + long(i + 2));
    x.fromMacro.insert(x.fromMacro.begin() + long(i), word->size(), true);
    i += word->size() - 1;
  }
  return Preparation::Ready;
}

// --- the pass --------------------------------------------------------------

struct Pass {
  Filer& f;
  Expansion& x;
  std::vector<std::string>& sink;
  PStr<12> mark;  // the marked name of this pass
  Window markWindow = kWindow1;
  std::string line;

  void give() {
    if (!line.empty()) sink.push_back(line);
    line.clear();
  }
  bool append(const std::optional<std::string>& value) {
    if (!value) return NameNotFound(x);
    line += *value;
    return true;
  }
  bool marked(bool base, bool group);
  bool macro(char m);
};

bool Pass::marked(bool base, bool group) {
  if (mark.empty()) {
    x.flags.lastPass = true;
    return append(CursorWord(f, base));
  }
  if (!append(NameWord(f, markWindow, mark.view(), base))) return false;
  int more = group ? int(f.settings.number(num::MarkedPerLine)) - 1 : 0;
  for (int k = 0; k < more; ++k) {
    Window w = kWindow1;
    PStr<12> next = TakeFirstMark(f.marking(), &w);
    if (next.empty()) break;
    line += ' ';
    if (!append(NameWord(f, w, next.view(), base))) return false;
  }
  if (MarkListEmpty(f.marks)) x.flags.lastPass = true;
  return true;
}

bool Pass::macro(char m) {
  StateBlock& s = f.state();
  if (IsValueMacro(m)) return append(ValueOf(f, m));
  switch (m) {
    case '!': s.waitKeyFlag = 1; return true;
    case 'e':
    case 'E': s.echoFlag = 0; return true;
    case 'h':
    case 'H': s.followDirFlag = 1; return true;
    case 'F':
    case 'f':
    case 'A':
    case 'a': return append(Word(f, MarkFilePath(f.startup), WordForm::Path));
    case '@': return append(Word(f, WorkFilePath(f.startup), WordForm::Path));
    case 'W':
    case 'w': line += char('0' + CurrentWindow(f.state()).number()); return true;
    case 'M': return marked(false, false);
    case 'm': return marked(true, false);
    case 'T': return marked(false, true);
    case 't': return marked(true, true);
    case '$': line += '$'; return true;
  }
  return true;  // any other pair adds nothing
}

std::string WithoutTrailingBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

Preparation PrepareTemplate(Filer& f, std::string_view title, std::string_view templ, Expansion& x) {
  x = Expansion{};
  if (templ.size() > kTemplateCapacity) {
    TooLong(x);
    return Preparation::Refused;
  }
  x.text = templ;
  x.fromMacro.assign(x.text.size(), false);
  Preparation p = Scan(f, title, x);
  return p == Preparation::Ready ? ChooseDirectories(f, x) : p;
}

bool ExpandPass(Filer& f, Expansion& x, std::vector<std::string>& sink, std::string& line) {
  Pass p{f, x, sink, {}, kWindow1, {}};
  p.mark = TakeFirstMark(f.marking(), &p.markWindow);
  std::string& c = x.text;
  for (std::size_t i = 0; i < c.size();) {
    char ch = c[i];
    bool own = OwnAt(x, i + 1);
    char next = own ? c[i + 1] : '\0';
    if (x.fromMacro[i]) {
      p.line += ch;
      ++i;
    } else if (ch == '$') {
      if (own && !p.macro(next)) return false;
      i += own ? 2 : 1;
    } else if (ch == '%' && next == '%') {
      p.line += '%';
      i += 2;
    } else if (std::size_t close = ch == '%' ? ClosingPercent(x, i + 1) : std::string::npos;
               close != std::string::npos) {
      p.line += Environment(f, std::string_view(c).substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (IsSeparator(ch) && next == ']') {
      p.give();
      c.erase(0, i + 2);  // the header is written once
      x.fromMacro.erase(x.fromMacro.begin(), x.fromMacro.begin() + long(i + 2));
      i = 0;
    } else if (IsSeparator(ch) && next == '[') {
      p.give();
      i = x.flags.lastPass ? i + 2 : c.size();  // the trailer comes with the last pass
    } else if (IsSeparator(ch) && IsSeparator(next)) {
      p.line += ';';
      i += 2;
    } else if (IsSeparator(ch)) {
      p.give();
      ++i;
    } else {
      p.line += ch;
      ++i;
    }
  }
  line = WithoutTrailingBlanks(p.line);
  return true;
}

}  // namespace kd
