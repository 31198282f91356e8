/*
 * Turns a command template into shell lines in two stages. PrepareTemplate fills an Expansion with
 * the text and a flag per byte that tells macro output from the template's own text, asks at "$?"
 * and "$R", and notes the run flags. ExpandPass then works on that same Expansion, once per pass:
 * it takes one mark off the shared mark list, puts in the values and splits at separators. The
 * text and its flags must keep equal length through every edit, since all reading of "$", "%" and
 * ";" goes by them.
 */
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
#include "model/listing_storage.h"
#include "model/paths.h"
#include "model/window_load.h"

namespace kd {

namespace {

constexpr char kAltSeparator = 0x14;
constexpr std::size_t kEnvNameLimit = 31;

// Either byte separates lines, and two in a row stand for a literal ";" in ExpandPass.
bool IsSeparator(char c) { return c == ';' || c == kAltSeparator; }
bool IsValueMacro(char c) { return std::string_view("CcXxDdPpOo").find(c) != std::string_view::npos; }

using WordForm = Dos::WordForm;

// --- the values ------------------------------------------------------------

std::optional<std::string> Word(Dos& dos, std::string_view dosPath, WordForm form) {
  // An empty optional means that no word could be made for the path; Pass::append, PreExpand and
  // ChooseDirectories turn it into a refusal of the whole command.
  DosText word;
  if (!ok(dos.shellWord(dosPath, form, word))) return std::nullopt;
  return word;
}

// A name of window w as a word; ".." and the directory's own entry are the
// shell's own names for those directories.
std::optional<std::string> NameWord(const WindowLoad& v, Window w, std::string_view name, bool base) {
  if (name == "..") return std::string("..");
  if (name == "*.*") return std::string(".");
  // The name is joined straight to the window's path, so that path has to end in its separator
  // already.
  return Word(v.dos(), v.state.win(w).path.str() + std::string(name), base ? WordForm::Base : WordForm::Name);
}

std::optional<std::string> CursorWord(const WindowLoad& v, bool base) {
  int k = CurrentEntryIndex(v.state, v.listings());
  // With no entry under the cursor the macro gives a quoted empty word, so the command still gets
  // an argument in that place and is not refused.
  if (k < 1 || k > Count(v.state, v.listings())) return std::string("''");
  v.listings().map();
  return NameWord(v, CurrentWindow(v.state), Entry(v.listings(), CurrentWindow(v.state), k).name.view(),
                  base);
}

std::optional<std::string> DirectoryWord(Dos& dos, std::string_view path, bool slash) {
  // The "." after the path's closing separator names the directory itself: "C:\W\" is asked for as
  // "C:\W\.".
  return Word(dos, std::string(path) + ".", slash ? WordForm::DirectoryWithSlash : WordForm::Path);
}

// Case matters only for the directories: "$P" and "$O" give the bare path, "$p" and "$o" the path
// with a slash at its end. Callers test IsValueMacro first, because any other letter would come
// back as a name not found.
std::optional<std::string> ValueOf(const WindowLoad& v, char letter) {
  switch (letter) {
    case 'C':
    case 'c': return CursorWord(v, false);
    case 'X':
    case 'x': return CursorWord(v, true);
    case 'D':
    // The first two bytes are the drive, so "C:\W\" gives "C:\".
    case 'd': return Word(v.dos(), CurrentPath(v.state).str().substr(0, 2) + "\\", WordForm::Path);
    case 'P': return DirectoryWord(v.dos(), CurrentPath(v.state).view(), false);
    case 'p': return DirectoryWord(v.dos(), CurrentPath(v.state).view(), true);
    case 'O': return DirectoryWord(v.dos(), OtherPath(v.state).view(), false);
    case 'o': return DirectoryWord(v.dos(), OtherPath(v.state).view(), true);
  }
  return std::nullopt;
}

std::string Environment(const WindowLoad& v, std::string_view name) {
  // Names are cut to the limit and then upper-cased, so "%kd_test_value%" and "%KD_TEST_VALUE%"
  // read the same variable.
  std::string upper(name.substr(0, kEnvNameLimit));
  UpperCaseInPlace(upper, v.doubleByte());
  return v.dos().getEnv(upper);
}

// The "%" that closes a variable name started before from: the next "%"
// of the template's own text, with no byte of a macro's in between.
std::size_t ClosingPercent(const Expansion& x, std::size_t from) {
  // The first macro byte ends the search. Once "%a$C%" has become "%a'FOO.TXT'%", neither "%"
  // finds a partner and both stay as written.
  for (std::size_t j = from; j < x.text.size() && !x.fromMacro[j]; ++j)
    if (x.text[j] == '%') return j;
  return std::string::npos;
}

// Also the bounds check: a position past the end is not the template's own, so callers may ask
// about i + 1 at the last byte.
bool OwnAt(const Expansion& x, std::size_t i) { return i < x.text.size() && !x.fromMacro[i]; }

// Text built with the origin of each byte.
struct Marked {
  std::string text;
  std::vector<bool> fromMacro;
  // Text and flags grow together here, which keeps them at equal length.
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
    // Values that stand side by side form one run, so an edit inside one of them makes both count
    // as typed text.
    std::size_t end = i;
    while (end < before.size() && fromMacro[end]) ++end;
    // The search starts after the last run found, which keeps the order. A run that is gone leaves
    // the start where it was: if "x 'A' 'B'" is edited to "x 'B'", 'A' is not found and 'B' is
    // still matched at 2.
    std::size_t found = after.find(std::string_view(before).substr(i, end - i), at);
    if (found != std::string::npos) {
      std::fill(out.begin() + long(found), out.begin() + long(found + end - i), true);
      at = found + end - i;
    }
    i = end;
  }
  return out;
}

// Returns false so that a failing step can note the reason and give up in one statement.
bool Refuse(Expansion& x, std::string_view why) {
  x.refusal = why;
  return false;
}

bool NameNotFound(Expansion& x) {
  return Refuse(x, tr("A name of the command line can not be found: nothing runs."));
}
bool TooLong(Expansion& x) { return Refuse(x, tr("The command line is too long: nothing runs.")); }

// --- pre-expansion ---------------------------------------------------------

bool PreExpand(const WindowLoad& v, Expansion& x) {
  // The result is built apart because c, OwnAt and ClosingPercent all read x until the loop ends.
  const std::string& c = x.text;
  Marked out;
  for (std::size_t i = 0; i < c.size();) {
    // After a "$?" edit this runs again over text that already holds values; they are copied
    // unread.
    if (x.fromMacro[i]) {
      out.put(c[i++], true);
    } else if (c[i] == '$' && OwnAt(x, i + 1)) {
      if (IsValueMacro(c[i + 1])) {
        std::optional<std::string> value = ValueOf(v, c[i + 1]);
        if (!value) return NameNotFound(x);
        out.put(*value, true);
      } else {
        // Other pairs are kept for the scan and the pass. Both bytes are stepped over, so "$$C"
        // stays a "$$" and a C.
        out.put(std::string_view(c).substr(i, 2), false);
      }
      i += 2;
    } else if (c[i] == '%' && OwnAt(x, i + 1) && c[i + 1] == '%') {
      // Both signs stay, and ExpandPass makes them one. A single "%" left here could pair with a
      // later one and be read as a variable.
      out.put("%%", false);
      i += 2;
    } else if (std::size_t close = c[i] == '%' ? ClosingPercent(x, i + 1) : std::string::npos;
               close != std::string::npos) {
      out.put(Environment(v, std::string_view(c).substr(i + 1, close - i - 1)), true);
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
bool AskCommandLine(const WindowLoad& v, std::string_view title, Expansion& x, std::size_t at) {
  ClearMessageArea(v.screen());
  if (!title.empty()) WriteLine(v.screen(), std::string(title) + " --- ");
  WriteText(v.screen(), DisplayForm(v.screen(), v.startup.longNames,
                                    ExpandPath(v.dos(), CurrentPath(v.state).str() + ".", v.doubleByte())) +
                            ">");
  // Text and flags lose the same two bytes, and the cursor starts where "$?" stood, counted from
  // 1.
  x.text.erase(at, 2);
  x.fromMacro.erase(x.fromMacro.begin() + long(at), x.fromMacro.begin() + long(at + 2));
  std::string edited = x.text;
  // The names already in the line are never cut: what is typed may add a
  // template's length.
  bool accepted =
      LineInput(v.screens(), v.state, edited, edited.size() + kTemplateCapacity, int(at) + 1, true);
  // Must come before x.text is replaced, as it compares the old line with the edited one.
  x.fromMacro = OriginsAfterEdit(x.text, x.fromMacro, edited);
  x.text = std::move(edited);
  if (accepted) return true;
  // An abandoned command leaves neither of these run flags set.
  v.state.waitKeyFlag = 0;
  v.state.followDirFlag = 0;
  return false;
}

void WriteMarkFileFor(const WindowLoad& v, char letter) {
  if (letter == 'F') {
    // With nothing marked, the entry under the cursor is marked first, if there is one, so the
    // list has a name to hold.
    if (MarkListEmpty(v.marks) && CurrentEntryIndex(v.state, v.listings()) >= 1 &&
        CurrentEntryIndex(v.state, v.listings()) <= Count(v.state, v.listings()))
      MarkEntry(v.marking(), CurrentWindow(v.state), CurrentEntryIndex(v.state, v.listings()));
    WriteMarkedList(v);
  } else {
    WriteWindowList(v, CurrentWindow(v.state));
  }
}

// A macro pair is stepped over whole, so "$$R" is a "$" and an R, and a
// name that holds "$?" (doubled by the pre-expansion) never asks.
Preparation Scan(const WindowLoad& v, std::string_view title, Expansion& x) {
  bool preExpand = v.settings().on(sw::ShowMacroExpansion);
  for (bool again = true; again;) {
    again = false;
    if (preExpand && !PreExpand(v, x)) return Preparation::Refused;
    std::string& c = x.text;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      if (x.fromMacro[i]) continue;
      // Only the first of a doubled pair is passed over. In "x;;y" the second ";" is followed by
      // y, so the flag is set and the line "x;y" goes through the batch file.
      if (IsSeparator(c[i]) && !(OwnAt(x, i + 1) && c[i + 1] == c[i])) x.flags.needsBatchFile = true;
      if (c[i] != '$' || !OwnAt(x, i + 1)) continue;
      char m = c[i + 1];
      if (m == 'T' || m == 't' || m == 'M' || m == 'm') {
        x.flags.usesMarkedFiles = true;
        // Pass::marked sets this back once the mark list is empty.
        x.flags.lastPass = false;
      } else if (m == '*') {
        x.flags.noScreenSwitch = true;
      } else if (m == 'F' || m == 'A' || m == 'a') {
        // Written during the scan, before any pass takes marks off the list. "$f" is not here: it
        // gives the file's path without writing the file.
        WriteMarkFileFor(v, m);
      } else if (m == '?') {
        if (!AskCommandLine(v, title, x, i)) return Preparation::Abandoned;
        // The edit may have removed the "$M" that cleared this; the new round clears it again if
        // one is still there.
        x.flags.lastPass = true;
        // What was typed is template text, so the whole line is pre-expanded and scanned anew, and
        // another "$?" asks again.
        again = true;
        break;
      }
      ++i;
    }
  }
  const std::string& c = x.text;
  std::size_t n = c.size();
  // The loop needs a following byte and so never tests the last one: "x;" sets the flag here,
  // "x;;" does not.
  if (n >= 1 && OwnAt(x, n - 1) && IsSeparator(c[n - 1]) &&
      (n == 1 || !OwnAt(x, n - 2) || c[n - 2] != c[n - 1]))
    x.flags.needsBatchFile = true;
  return Preparation::Ready;
}

// "$R": the directory chosen goes in as a word, final like any macro's,
// and is not scanned again.
Preparation ChooseDirectories(const WindowLoad& v, Expansion& x) {
  std::string& c = x.text;
  for (std::size_t i = 0; i + 1 < c.size(); ++i) {
    if (x.fromMacro[i] || c[i] != '$' || !OwnAt(x, i + 1)) continue;
    if (c[i + 1] != 'R' && c[i + 1] != 'r') {
      ++i;
      continue;
    }
    std::string chosen =
        DirectoryTree(v.screens(), DosBlocks{v.dos(), v.listings().storage, v.listings().memory},
                      OtherWindow(v.state), tr(" Choice Directory "), CurrentPath(v.state).view());
    if (chosen.empty()) return Preparation::Abandoned;
    std::optional<std::string> word = Word(v.dos(), chosen, WordForm::DirectoryWithSlash);
    if (!word) {
      NameNotFound(x);
      return Preparation::Refused;
    }
    c.replace(i, 2, *word);
    x.fromMacro.erase(x.fromMacro.begin() + long(i), x.fromMacro.begin() + long(i + 2));
    x.fromMacro.insert(x.fromMacro.begin() + long(i), word->size(), true);
    // Leaves i on the word's last byte, so the loop goes on just after it: an 8-byte word put in
    // at 3 gives 10, then 11.
    i += word->size() - 1;
  }
  return Preparation::Ready;
}

// --- the pass --------------------------------------------------------------

struct Pass {
  const WindowLoad& v;
  Expansion& x;
  std::vector<std::string>& sink;
  PStr<12> mark;  // the marked name of this pass
  Window markWindow = kWindow1;
  std::string line;

  void give() {
    // An empty line is dropped, so a separator at the start or after another line's end adds
    // nothing.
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
  // Without a mark the entry under the cursor stands in, and one pass is enough.
  if (mark.empty()) {
    x.flags.lastPass = true;
    return append(CursorWord(v, base));
  }
  if (!append(NameWord(v, markWindow, mark.view(), base))) return false;
  // The pass already holds the first name of the group. With 2 per line and A, B, C marked, one
  // more is taken: 'A' 'B', then 'C' in the next pass.
  int more = group ? int(v.settings().number(num::MarkedPerLine)) - 1 : 0;
  for (int k = 0; k < more; ++k) {
    Window w = kWindow1;
    // Marks may come from either window, so w is set anew for each name to give it the right path.
    PStr<12> next = TakeFirstMark(v.marking(), &w);
    if (next.empty()) break;
    line += ' ';
    if (!append(NameWord(v, w, next.view(), base))) return false;
  }
  // Set while the line is still being built, so a ";[" further on in this same pass already sees
  // it and writes the trailer.
  if (MarkListEmpty(v.marks)) x.flags.lastPass = true;
  return true;
}

bool Pass::macro(char m) {
  StateBlock& s = v.state;
  // Reached only when pre-expansion is off; otherwise these pairs have been replaced by their
  // values.
  if (IsValueMacro(m)) return append(ValueOf(v, m));
  switch (m) {
    case '!': s.waitKeyFlag = 1; return true;
    case 'e':
    case 'E': s.echoFlag = 0; return true;
    case 'h':
    case 'H': s.followDirFlag = 1; return true;
    case 'F':
    case 'f':
    case 'A':
    case 'a': return append(Word(v.dos(), MarkFilePath(v.startup), WordForm::Path));
    case '@': return append(Word(v.dos(), WorkFilePath(v.startup), WordForm::Path));
    case 'W':
    case 'w': line += char('0' + CurrentWindow(v.state).number()); return true;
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

Preparation PrepareTemplate(const WindowLoad& v, std::string_view title, std::string_view templ,
                            Expansion& x) {
  // x is cleared before templ is read, so templ must not point into x.text.
  x = Expansion{};
  if (templ.size() > kTemplateCapacity) {
    TooLong(x);
    return Preparation::Refused;
  }
  x.text = templ;
  x.fromMacro.assign(x.text.size(), false);
  Preparation p = Scan(v, title, x);
  // "$R" waits until the scan is done, so one typed at "$?" is served too, and Esc there ends the
  // command before a tree opens.
  return p == Preparation::Ready ? ChooseDirectories(v, x) : p;
}

bool ExpandPass(const WindowLoad& v, Expansion& x, std::vector<std::string>& sink, std::string& line) {
  Pass p{v, x, sink, {}, kWindow1, {}};
  // Taken whether or not the pass gets to a "$M", so each pass uses up a mark. On a refusal the
  // marks taken are not put back, and sink keeps the lines it was given.
  p.mark = TakeFirstMark(v.marking(), &p.markWindow);
  std::string& c = x.text;
  for (std::size_t i = 0; i < c.size();) {
    char ch = c[i];
    bool own = OwnAt(x, i + 1);
    // A macro's byte reads as 0 here, so it never completes a pair with the template byte before
    // it.
    char next = own ? c[i + 1] : '\0';
    if (x.fromMacro[i]) {
      p.line += ch;
      ++i;
    } else if (ch == '$') {
      // A "$" at the end, or right before a macro's value, is dropped alone.
      if (own && !p.macro(next)) return false;
      i += own ? 2 : 1;
    } else if (ch == '%' && next == '%') {
      p.line += '%';
      i += 2;
    } else if (std::size_t close = ch == '%' ? ClosingPercent(x, i + 1) : std::string::npos;
               close != std::string::npos) {
      p.line += Environment(v, std::string_view(c).substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (IsSeparator(ch) && next == ']') {
      p.give();
      // This shortens x.text itself, so the next pass starts after the header: in "echo go;]cp $M
      // x" the ";" is at 7 and 9 bytes go.
      c.erase(0, i + 2);  // the header is written once
      x.fromMacro.erase(x.fromMacro.begin(), x.fromMacro.begin() + long(i + 2));
      i = 0;
    } else if (IsSeparator(ch) && next == '[') {
      p.give();
      // Until the last pass, the rest of the template is skipped and its macros are not run.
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
  // Only the pass's last line is trimmed; lines given to sink keep their blanks.
  line = WithoutTrailingBlanks(p.line);
  return true;
}

}  // namespace kd
