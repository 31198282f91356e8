#include <algorithm>
#include <string>

#include "base/double_byte.h"
#include "base/text.h"
#include "config/kddef_reader.h"
#include "model/key_codes.h"

namespace kd {

namespace {

constexpr int kLineEnd = '\r';  // what a line gives once it is used up

// Thrown from inside a record; the parse turns it into its result.
struct WrongRecord {};

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsBlank(int c) { return c == ' ' || c == '\t'; }

// One line of the file. Reading past its end keeps giving the line end, so
// no record ever reaches into the next line.
class LineCursor {
 public:
  explicit LineCursor(std::string_view line) : line_(line) {}
  int next() { return pos_ < line_.size() ? std::uint8_t(line_[pos_++]) : kLineEnd; }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

std::uint8_t KeyCodeOfName(std::string name) {
  if (name.size() > 8) name.resize(8);
  UpperCaseInPlace(name, false);
  for (const KeyName& entry : KeyNameTable)
    if (entry.name == name) return entry.code;
  return kUnboundKey;
}

// The digit after "#" in record 9: hexadecimal in either case; other
// characters give what the arithmetic gives.
int HexValue(char d) {
  int u = std::uint8_t(UpperByte(d));
  return u < 'A' ? u - 0x30 : u - 0x37;
}

// Record 9's second escape level: "##" gives "#", "#" d1 d2 one byte.
std::string DecodeOption(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '#' || i + 1 >= text.size()) {
      out.push_back(text[i]);
    } else if (text[i + 1] == '#') {
      out.push_back('#');
      ++i;
    } else if (i + 2 < text.size()) {
      out.push_back(char(std::uint8_t(16 * HexValue(text[i + 1]) + HexValue(text[i + 2]))));
      i += 2;
    } else {
      out.append(text.substr(i));  // a cut escape at the end stays as written
      break;
    }
  }
  return out;
}

// Reads the record of one line into the settings and tables; c_ is the
// character being looked at.
class RecordReader {
 public:
  RecordReader(LineCursor& in, Settings& settings, ConfigTables& tables, const ConfigHooks& hooks)
      : in_(in), settings_(settings), tables_(tables), hooks_(hooks) {}

  void read(int kind) {
    int row = readRow();
    advance();
    switch (kind) {
      case 0: internalCommand(checked(row, 0, kInternalCommands - 1)); break;
      case 1: externalCommand(checked(row, 1, kExternalCommands)); break;
      case 2: association(checked(row, 1, kAssociations)); break;
      case 3: directoryShortcut(checked(row, 1, kDirectoryShortcuts)); break;
      case 4: maskShortcut(checked(row, 1, kMaskShortcuts)); break;
      case 5: checked(row, 1, 20); break;
      case 6: startDirectory(checked(row, 1, kStartDirectories)); break;
      case 7: number(checked(row, 0, num::Count - 1)); break;
      case 8: aSwitch(checked(row, 0, sw::Count - 1)); break;
      case 9: option(checked(row, 0, opt::Count - 1)); break;
    }
  }

 private:
  void advance() { c_ = in_.next(); }
  void skipBlanks() {
    while (IsBlank(c_)) advance();
  }
  bool atEnd() const { return c_ == ';' || c_ == kLineEnd; }

  static int checked(int row, int low, int high) {
    if (row < low || row > high) throw WrongRecord{};
    return row;
  }

  // The two characters after the record digit; anything but two digits is 0.
  int readRow() {
    int tens = in_.next(), units = in_.next();
    return IsDigit(tens) && IsDigit(units) ? (tens - '0') * 10 + (units - '0') : 0;
  }

  // c is the first character of the key; it is left on the last one.
  KeyBinding readKeyBinding() {
    KeyBinding b;
    switch (c_) {
      case '^':
        b.mods = 4;
        advance();
        break;
      case '\\':
        b.mods = 1;
        advance();
        break;
      case '@':
        b.mods = 8;
        advance();
        break;
      case '#': advance(); break;
    }
    if (c_ == '[') {
      std::string name;
      for (advance(); c_ != ']' && c_ != kLineEnd; advance()) name.push_back(char(c_));
      b.key = KeyCodeOfName(name);
    } else if (c_ == kLineEnd) {
      b = KeyBinding{};  // a prefix and no key
    } else {
      b.key = std::uint8_t(UpperByte(char(c_)));
    }
    return b;
  }

  std::string readWord(bool upper = true) {
    std::string word;
    for (; !IsBlank(c_) && c_ != kLineEnd; advance()) word.push_back(char(c_));
    if (upper) UpperCaseInPlace(word, hooks_.doubleByte);
    return word;
  }

  // Up to ";" or the line end, "#" quoting the next character. Trailing
  // blanks go, except quoted ones.
  std::string readText() {
    std::string text;
    std::size_t keep = 0;
    for (; !atEnd(); advance()) {
      if (c_ == '#') {
        advance();
        if (c_ == kLineEnd) break;
        text.push_back(char(c_));
        keep = text.size();
      } else {
        text.push_back(char(c_));
      }
    }
    while (text.size() > keep && IsBlank(text.back())) text.pop_back();
    return text;
  }

  std::string readUntil(char close) {
    std::string text;
    for (; c_ != close && c_ != kLineEnd; advance()) text.push_back(char(c_));
    advance();  // past the closing character
    return text;
  }

  DosText expand(std::string_view path) const {
    return hooks_.expandPath ? hooks_.expandPath(path) : DosText(path);
  }

  // A host path ("/home/ann/src") is taken in its own case and converted;
  // anything else is a DOS path, upper-cased.
  DosText asDosPath(std::string_view value) const {
    if (!value.empty() && value[0] == '/' && hooks_.hostToDos) return hooks_.hostToDos(value);
    std::string upper(value);
    UpperCaseInPlace(upper, hooks_.doubleByte);
    return upper;
  }

  // A path longer than its field is dropped rather than cut: a cut path
  // names another directory.
  template <std::size_t N>
  static void storePath(PStr<N>& field, const std::string& path) {
    if (path.size() <= N)
      field = path;
    else
      field.clear();
  }

  // 0NN[!] key1 [key2]
  void internalCommand(int row) {
    CommandEntry& entry = tables_.command(row);
    entry.confirm = c_ == '!';
    if (entry.confirm) advance();
    skipBlanks();
    if (atEnd()) return;
    entry.first = readKeyBinding();
    advance();
    skipBlanks();
    if (atEnd()) return;
    entry.second = readKeyBinding();
  }

  // 1NN[!] key [.EXT] ["title"] [(1MM) or (2MM)] command line
  void externalCommand(int row) {
    ExternalCommand& command = tables_.externalCommand(row);
    command.wait = c_ == '!';
    if (command.wait) advance();
    skipBlanks();
    if (atEnd()) return;
    command.binding = readKeyBinding();
    advance();
    skipBlanks();
    if (c_ == '.') {
      command.mask = readWord();
      skipBlanks();
    }
    if (c_ == '"') {
      advance();
      command.title = readUntil('"');
      skipBlanks();
    }
    if (c_ == '(') {
      advance();
      copyReference(command, readUntil(')'));
      skipBlanks();
    }
    std::string text = readText();
    if (!text.empty()) command.command = text;
    if (command.mask.empty()) command.mask = ".*";
  }

  // "(1MM)": external row MM; "(2MM)": association row MM. The empty
  // fields of the row take the referenced row's values as they are now.
  void copyReference(ExternalCommand& command, std::string_view reference) {
    if (reference.size() != 3 || !std::all_of(reference.begin(), reference.end(), IsDigit))
      throw WrongRecord{};
    int row = (reference[1] - '0') * 10 + (reference[2] - '0');
    if (reference[0] == '1') {
      const ExternalCommand& from = tables_.externalCommand(checked(row, 1, kExternalCommands));
      if (command.command.empty()) command.command = from.command;
      if (command.mask.empty()) command.mask = from.mask;
      if (command.title.empty()) command.title = from.title;
    } else if (reference[0] == '2') {
      const Association& from = tables_.association(checked(row, 1, kAssociations));
      if (command.command.empty()) command.command = from.command;
      if (command.mask.empty()) command.mask = from.mask;
    } else {
      throw WrongRecord{};
    }
  }

  // 2NN[!][#] EXT command line
  void association(int row) {
    Association& a = tables_.association(row);
    a.wait = c_ == '!';
    if (a.wait) advance();
    a.nextEntry = c_ == '#';
    if (a.nextEntry) advance();
    skipBlanks();
    a.mask = readWord();
    skipBlanks();
    std::string text = readText();
    bool reference =
        text.size() >= 5 && text[0] == '(' && text[4] == ')' && (text[1] == '1' || text[1] == '2');
    if (!reference) {
      a.command = text;
      return;
    }
    if (!IsDigit(text[2]) || !IsDigit(text[3])) throw WrongRecord{};
    int from = (text[2] - '0') * 10 + (text[3] - '0');
    a.command = text[1] == '1' ? tables_.externalCommand(checked(from, 1, kExternalCommands)).command
                               : tables_.association(checked(from, 1, kAssociations)).command;
  }

  // 3NN key PATH title
  void directoryShortcut(int row) {
    DirectoryShortcut& d = tables_.directoryShortcut(row);
    skipBlanks();
    d.key = readKeyBinding().key;
    advance();
    skipBlanks();
    storePath(d.path, expand(asDosPath(readWord(false))));
    skipBlanks();
    std::string title;
    for (; !atEnd(); advance()) title.push_back(char(c_));
    d.title = title;
  }

  // 4NN key MASK
  void maskShortcut(int row) {
    MaskShortcut& m = tables_.maskShortcut(row);
    skipBlanks();
    m.key = readKeyBinding().key;
    advance();
    skipBlanks();
    m.mask = readWord();
  }

  // 6NN PATH or 6NN %NAME%; the path ends in a backslash.
  void startDirectory(int row) {
    skipBlanks();
    std::string word = readWord(false);
    DosText path;
    if (!word.empty() && word[0] == '%') {
      std::string name = word.substr(1, word.find('%', 1) - 1);
      UpperCaseInPlace(name, hooks_.doubleByte);
      DosText value = hooks_.getEnv ? hooks_.getEnv(name) : DosText();
      path = expand(asDosPath(value));
    } else {
      path = expand(asDosPath(word));
    }
    if (!EndsInBackslash(path, hooks_.doubleByte)) path.push_back('\\');
    storePath(tables_.startDirectory(Window(row)).path, path);
  }

  void number(int row) {
    skipBlanks();
    std::uint32_t value = 0;
    for (; IsDigit(c_); advance()) value = (value * 10 + std::uint32_t(c_ - '0')) % 65536;
    settings_.numbers[row] = std::uint16_t(value);
  }

  void aSwitch(int row) {
    skipBlanks();
    char v = UpperByte(char(c_));
    settings_.switches[row] = (c_ != kLineEnd && (v == '+' || v == 'T' || v == 'Y')) ? 1 : 0;
  }

  void option(int row) {
    skipBlanks();
    settings_.options[row] = DecodeOption(readText());
  }

  LineCursor& in_;
  Settings& settings_;
  ConfigTables& tables_;
  const ConfigHooks& hooks_;
  int c_ = 0;
};

enum class LineOutcome { Next, Stop };

// The top level of one line: comments, blanks, "//", records.
LineOutcome ParseLine(std::string_view line, Settings& settings, ConfigTables& tables,
                      const ConfigHooks& hooks) {
  LineCursor in(line);
  for (;;) {
    int c = in.next();
    if (c == kLineEnd || c == ';' || c == '#') return LineOutcome::Next;
    if (IsBlank(c)) continue;
    if (c == '/') {
      int second = in.next();
      if (second == '/') return LineOutcome::Stop;
      if (second == kLineEnd) return LineOutcome::Next;
      continue;  // any other second character is dropped
    }
    if (!IsDigit(c)) throw WrongRecord{};
    RecordReader(in, settings, tables, hooks).read(c - '0');
    return LineOutcome::Next;  // the rest of the line is ignored
  }
}

// The next line of data from pos: CR LF, a lone LF and a lone CR each end
// one line.
std::string_view NextLine(std::string_view data, std::size_t& pos) {
  std::size_t start = pos;
  std::size_t end = std::min(data.find_first_of("\r\n", start), data.size());
  pos = std::min(end + 1, data.size());
  if (end < data.size() && data[end] == '\r' && pos < data.size() && data[pos] == '\n') ++pos;
  return data.substr(start, end - start);
}

}  // namespace

ParseResult ParseConfiguration(std::string_view bytes, Settings& settings, ConfigTables& tables,
                               const ConfigHooks& hooks) {
  std::size_t pos = 0;
  int lineNumber = 0;
  std::string_view line;
  try {
    while (pos < bytes.size()) {
      line = NextLine(bytes, pos);
      ++lineNumber;
      if (ParseLine(line, settings, tables, hooks) == LineOutcome::Stop) break;
    }
  } catch (const WrongRecord&) {
    return ParseResult{false, lineNumber, line};
  }
  return {};
}

}  // namespace kd
