#include "commands/search/search_commands.h"

#include "base/double_byte.h"
#include "base/text.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/screen_layers.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/paths.h"

namespace kd {

namespace {

constexpr std::string_view kFullPattern = "????????.???";
constexpr std::string_view kNoDotPattern = "????????????";
constexpr int kPatternColumn = 18;  // after "Enter Filename : "
constexpr int kLetterColumn = 29;   // after "Enter Capital of Filename : "

// A key as DOS function 07h gives it, upper-cased unless it is the second
// byte of a double-byte character; a key that typed no character gives 0,
// which ends either search.
std::uint8_t ReadSearchKey(Console& screen, int column, bool secondByte = false) {
  OpenMessageArea(screen);
  MoveTo(screen, column, 2);
  SetCursorShape(screen, cursor_shape::Underline);
  RawKey k = ReadRawKey(screen);
  SetCursorShape(screen, cursor_shape::Hidden);
  if (k.extended) return 0;
  return secondByte ? k.code : UpperByte(k.code);
}

// The pattern shown, made the window's mask, and the window read again.
void ApplyPattern(const WindowLoad& v, const std::string& pattern) {
  OpenMessageArea(v.screen());
  MoveTo(v.screen(), kPatternColumn, 2);
  WriteText(v.screen(), pattern);
  WriteSpaces(v.screen(), 11);
  Window w = CurrentWindow(v.state);
  v.state.win(w).mask = pattern;
  LoadWindow(v, w, v.state.win(w).cursorFile.view());
}

// Backspace over position n + 1 (1-based): the rest of the pattern comes
// back as question marks, keeping the dot when it stood there.
std::string ErasedFrom(const std::string& pattern, std::size_t n) {
  bool dotTemplate = pattern.size() == kFullPattern.size() || (n < pattern.size() && pattern[n] == '.');
  std::string_view fill = dotTemplate ? kFullPattern : kNoDotPattern;
  return NormalizedPattern(pattern.substr(0, n) + std::string(fill.substr(std::min(n, fill.size()))));
}

// The key typed at position n (1-based, already counted). A dot closes the
// name: with a "*" when the name is not yet full or already ends in one.
std::string Typed(const std::string& pattern, std::size_t& n, std::uint8_t key) {
  std::string before = pattern.substr(0, n - 1);
  if (key != '.') {
    std::string out = pattern;
    if (n - 1 < out.size())
      out[n - 1] = char(key);
    else
      out.push_back(char(key));
    return NormalizedPattern(out);
  }
  if (n <= 8 && (before.empty() || before.back() != '*')) {
    ++n;
    return NormalizedPattern(before + "*.???");
  }
  return NormalizedPattern(before + ".???");
}

// A double-byte character typed at position n (0-based) has both its
// bytes in the same field, the name or the extension.
bool RoomForPair(const std::string& pattern, std::size_t n) {
  std::size_t dot = pattern.find('.');
  std::size_t end = dot != std::string::npos && n < dot ? dot : pattern.size();
  return n + 1 < end;
}

// Whether the name begins as the skip pattern key + "*.*" asks: the
// wildcard test compares only the pattern's first place, where "*" and
// "?" take anything and a dot takes nothing (the name field never starts
// with one). A double-byte character is one letter, both its bytes.
bool BeginsWith(std::string_view name, std::string_view letter) {
  if (letter.size() > 1) return name.substr(0, letter.size()) == letter;
  std::uint8_t key = std::uint8_t(letter[0]);
  if (key == '*' || key == '?') return true;
  return key != '.' && !name.empty() && std::uint8_t(name[0]) == key;
}

// The long-name view goes by the first letter of the host name shown.
bool HostNameBeginsWith(const HostNames& names, const FileEntry& e, const std::string& pattern) {
  return Dos::hostNameMatches(pattern, names.has(e.hostName) ? names.host(e.hostName) : e.name.view());
}

// The entry after `from` (wrapping round) whose name begins with the
// letter; 0 when only `from` itself or none does.
int NextMatch(const WindowDisplay& v, int from, std::string_view key) {
  Window w = CurrentWindow(v.state);
  int count = v.listings.of(w).count;
  if (count == 0) return 0;
  v.listings.map();
  bool hostNames = v.screen.settings.on(sw::LongNameView);
  std::string pattern = hostNames ? v.dos.hostPattern(std::string(key)) : std::string();
  const HostNames& names = v.listings.hostNamesOf(w).names;
  for (int step = 1; step < count; ++step) {
    int k = (from - 1 + step) % count + 1;
    const FileEntry& e = Entry(v.listings, w, k);
    if (hostNames ? HostNameBeginsWith(names, e, pattern) : BeginsWith(e.name.view(), key)) return k;
  }
  return 0;
}

// --- The incremental search of the long-name view --------------------------

constexpr std::size_t kMostTyped = 60;  // the message area's line, with its prompt

// A key as typed, its case kept (the match ignores it); 0 for a key that
// typed no character.
std::uint8_t ReadTypedKey(Console& screen, int column) {
  OpenMessageArea(screen);
  MoveTo(screen, column, 2);
  SetCursorShape(screen, cursor_shape::Underline);
  RawKey k = ReadRawKey(screen);
  SetCursorShape(screen, cursor_shape::Hidden);
  return k.extended ? 0 : std::uint8_t(k.code);
}

// The typed text shown, made the window's host-name pattern, and the
// window read again.
void ApplyHostPattern(const WindowLoad& v, const std::string& typed, std::size_t shownBefore) {
  OpenMessageArea(v.screen());
  MoveTo(v.screen(), kPatternColumn, 2);
  WriteText(v.screen(), typed);
  WriteSpaces(v.screen(), int(shownBefore > typed.size() ? shownBefore - typed.size() : 0) + 1);
  Window w = CurrentWindow(v.state);
  WindowHostNames& host = v.listings().hostNamesOf(w);
  host.filter = typed;
  host.filterPath = v.state.win(w).path.str();
  LoadWindow(v, w, v.state.win(w).cursorFile.view());
}

// A dot closes the name as in the DOS search: "ab." finds every name that
// begins with "ab" and has a dot later on.
void TypeInto(std::string& typed, std::uint8_t key) {
  if (key == '.' && !typed.empty() && typed.back() != '*') typed.push_back('*');
  typed.push_back(char(key));
}

void EraseLast(std::string& typed, bool doubleByte) {
  std::size_t n = typed.size() - 1;
  if (doubleByte && n > 0 && !IsCharBoundary(typed, n)) --n;
  typed.resize(n);
}

// With the long-name view the typed text is matched against the host
// names shown, without regard to case, as a beginning: "alsa-t" lists
// alsa-topology-conf. Space is part of the text (Enter, Esc, Tab and the
// cursor keys end it). The DOS mask of the window stays as it is.
void IncrementalSearchByHostNames(Filer& f) {
  Window w = CurrentWindow(f.state());
  std::string savedFilter = f.hostNamesOf(w).filter, savedPath = f.hostNamesOf(w).filterPath;
  PStr<79> savedCursor = f.state().win(w).cursorFile;
  ClearMessageArea(f.screen);
  ScopedLayer prompt(f.screen, ScreenLayer::Place::MessageArea);  // back on top after a resize
  WriteLine(f.screen, tr("Incremental search ----"));
  WriteText(f.screen, tr("Enter Filename : "));
  std::string typed;
  std::uint8_t key = 0xFF;
  while (typed.size() < kMostTyped) {
    key = ReadTypedKey(f.screen, int(typed.size()) + kPatternColumn);
    // Host names hold blanks: Space is typed, not an end.
    if (key < 0x20 && key != keycode::BS) break;
    std::size_t before = typed.size();
    if (key == keycode::BS && typed.empty()) {
      ApplyHostPattern(f.windowLoad(), typed, before);
      break;
    }
    if (key == keycode::BS) {
      EraseLast(typed, f.doubleByte());
    } else {
      TypeInto(typed, key);
    }
    ApplyHostPattern(f.windowLoad(), typed, before);
  }
  OpenMessageArea(f.screen);
  MoveTo(f.screen, 1, 3);
  WriteText(f.screen, tr("Exit ...."));
  if (key != keycode::Esc) return;
  f.hostNamesOf(w).filter = savedFilter;
  f.hostNamesOf(w).filterPath = savedPath;
  f.state().win(w).cursorFile = savedCursor;
  LoadWindow(f.windowLoad(), w, savedCursor.view());
}

}  // namespace

std::string NormalizedPattern(std::string_view pattern) {
  std::size_t dot = pattern.find('.');
  std::string name(pattern.substr(0, std::min(dot, pattern.size())).substr(0, 8));
  std::string extension = dot == std::string_view::npos ? "" : std::string(pattern.substr(dot, 4));
  return name + extension;
}

void IncrementalSearch(Filer& f) {
  if (f.settings.on(sw::LongNameView)) return IncrementalSearchByHostNames(f);
  Window w = CurrentWindow(f.state());
  PStr<12> savedMask = f.state().win(w).mask;
  PStr<79> savedCursor = f.state().win(w).cursorFile;
  ClearMessageArea(f.screen);
  ScopedLayer prompt(f.screen, ScreenLayer::Place::MessageArea);  // back on top after a resize
  WriteLine(f.screen, tr("Incremental search ----"));
  std::string pattern(kFullPattern);
  WriteText(f.screen, tr("Enter Filename : "));
  WriteText(f.screen, pattern);
  std::size_t n = 0;
  std::uint8_t key = 0xFF;
  // Backspace goes on with the search (except on an empty pattern).
  while ((key > 0x20 || key == keycode::BS) && n < pattern.size()) {
    bool secondByte = f.doubleByte() && !IsCharBoundary(pattern, n);
    key = ReadSearchKey(f.screen, int(n) + kPatternColumn, secondByte);
    if (key <= 0x20 && key != keycode::BS) break;
    if (f.doubleByte() && !secondByte && IsLeadByte(key) && !RoomForPair(pattern, n)) {
      // The name or extension has one place left: a double-byte character
      // does not fit, and its second byte, the next key, goes with it.
      Beep(f.screen);
      std::uint8_t second = ReadSearchKey(f.screen, int(n) + kPatternColumn, true);
      if (second <= 0x20 && second != keycode::BS) {
        key = second;
        break;
      }
      continue;
    }
    if (key == keycode::BS && n == 0) {
      ApplyPattern(f.windowLoad(), pattern);
      break;
    }
    if (key == keycode::BS) {
      pattern = ErasedFrom(pattern, --n);
    } else {
      pattern = Typed(pattern, ++n, key);
    }
    ApplyPattern(f.windowLoad(), pattern);
  }
  OpenMessageArea(f.screen);
  MoveTo(f.screen, 1, 3);
  WriteText(f.screen, tr("Exit ...."));
  if (key != keycode::Esc) return;
  f.state().win(w).mask = savedMask;
  f.state().win(w).cursorFile = savedCursor;
  LoadWindow(f.windowLoad(), w, savedCursor.view());
}

void SkipSearch(Filer& f) {
  ClearMessageArea(f.screen);
  ScopedLayer prompt(f.screen, ScreenLayer::Place::MessageArea);  // back on top after a resize
  WriteLine(f.screen, tr("Skipping search ----"));
  WriteText(f.screen, tr("Enter Capital of Filename : "));
  int position = CurrentEntryIndex(f.state(), f.listings());
  std::uint8_t key = 0xFF;
  bool found = true;
  std::size_t echoed = 1;
  while (key > 0x20 && found) {
    key = ReadSearchKey(f.screen, kLetterColumn);
    if (key <= 0x20) break;
    // In kdj the first byte of a double-byte character brings its second
    // byte, taken as typed: the two are one letter.
    std::string letter(1, char(key));
    if (f.doubleByte() && IsLeadByte(key)) {
      std::uint8_t second = ReadSearchKey(f.screen, kLetterColumn + 1, true);
      if (second <= 0x20) {
        key = second;
        break;
      }
      letter.push_back(char(second));
    }
    echoed = letter.size();
    OpenMessageArea(f.screen);
    MoveTo(f.screen, kLetterColumn, 2);
    WriteText(f.screen, letter);
    int k = NextMatch(f.display(), position, letter);
    found = k != 0;
    if (!found) break;
    Window w = CurrentWindow(f.state());
    MapListing(f.storage, f.machine.ems);
    PlaceCursor(f.cursorView(), w, Entry(f.listings(), w, k).name.view());
    DrawList(f.display(), w);
    position = k;
  }
  OpenMessageArea(f.screen);
  MoveTo(f.screen, kLetterColumn + (key > 0x20 ? int(echoed) : 0), 2);
  if (!found) {
    WriteLine(f.screen);
    WriteText(f.screen, tr("No match"));
  }
  WriteLine(f.screen);
  WriteText(f.screen, tr("exit..."));
  MoveTo(f.screen, 1, 3);
  SetCursorShape(f.screen, cursor_shape::Underline);
}

}  // namespace kd
