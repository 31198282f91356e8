#include "commands/files/file_ops.h"

#include <algorithm>

#include "base/double_byte.h"
#include "base/text.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/settings.h"

namespace kd {

bool CtrlAltHeld(Console& screen) {
  constexpr std::uint8_t both = shift::Ctrl | shift::Alt;
  return (screen.keyboard->shiftState() & both) == both;
}

bool Interrupted(Filer& f) { return f.abortFlag || CtrlAltHeld(f.screen); }

void SwallowAbortKey(Console& screen) {
  while (screen.keyboard->keyAvailable() && CtrlAltHeld(screen)) screen.keyboard->readKey();
}

std::string_view DirectoryPart(bool doubleByte, std::string_view path) {
  if (std::size_t cut = AfterLastBackslash(path, doubleByte)) return path.substr(0, cut);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string_view();
}

std::string_view FileNamePart(bool doubleByte, std::string_view path) {
  return path.substr(DirectoryPart(doubleByte, path).size());
}

// One pass over the text: find_first_of would look each byte up in the set.
bool HasWildcards(std::string_view path) {
  return std::any_of(path.begin(), path.end(), [](char c) { return c == '?' || c == '*'; });
}

std::string WithoutBackslash(bool doubleByte, std::string_view path) {
  if (EndsInBackslash(path, doubleByte)) path.remove_suffix(1);
  return std::string(path);
}

bool InsideOrSame(bool doubleByte, std::string_view path, std::string_view dir) {
  std::string d = WithoutBackslash(doubleByte, dir), p = WithoutBackslash(doubleByte, path);
  if (SameText(p, d)) return true;
  return p.size() > d.size() && p[d.size()] == '\\' && SameText(p.substr(0, d.size()), d);
}

bool SameFile(Dos& dos, std::string_view a, std::string_view b) {
  bool same = false;
  return ok(dos.sameFile(a, b, same)) && same;
}

bool LeadsIntoSource(Dos& dos, std::string_view destination, std::string_view sourceDir) {
  bool doubleByte = dos.codePage() == 932;
  std::string p = WithoutBackslash(doubleByte, destination);
  std::string s = WithoutBackslash(doubleByte, sourceDir);
  while (p.size() > 3) {
    if (SameFile(dos, p, s)) return true;
    p = WithoutBackslash(doubleByte, DirectoryPart(doubleByte, p));
  }
  return false;
}

std::string LongLastComponent(Dos& dos, bool longNames, std::string_view path) {
  bool doubleByte = dos.codePage() == 932;
  return std::string(FileNamePart(
      doubleByte,
      WithoutBackslash(doubleByte, LongPathForm(dos, longNames, WithoutBackslash(doubleByte, path)))));
}

std::string Msg(Message english) { return std::string(tr(english)); }

void Report(Console& screen, std::string_view line) { WriteLine(screen, line); }

std::string Shown(Filer& f, std::string_view path) {
  return DisplayForm(f.screen, f.startup.longNames, path);
}

namespace {

// Host text of a path in the display form: "/" for "" when asked.
std::string HostShown(Filer& f, std::string text) {
  if (f.settings.on(sw::SlashSeparators)) std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

void NamedLine::add(std::string text, bool host) {
  if (!parts_.empty() && parts_.back().second == host) {
    parts_.back().first += text;
  } else {
    parts_.emplace_back(std::move(text), host);
  }
}

NamedLine& NamedLine::text(std::string_view dosText) {
  add(std::string(dosText), false);
  return *this;
}

// The long-name view names files by their host names; the DOS listing by
// their DOS paths, as always.
bool HostNamesShown(const Settings& settings, bool longNames) {
  return longNames && settings.on(sw::LongNameView);
}

NamedLine& NamedLine::path(std::string_view dosPath) {
  Dos::Readable r;
  if (!HostNamesShown(f_.settings, f_.startup.longNames) || !ok(f_.machine.dos.readablePath(dosPath, r))) {
    add(Shown(f_, dosPath), false);
  } else if (r.host) {
    add(HostShown(f_, std::move(r.text)), true);
  } else {
    add(DisplayForm(r.text, f_.settings.on(sw::SlashSeparators), false, f_.doubleByte()), false);
  }
  return *this;
}

NamedLine& NamedLine::pathNamedAfter(std::string_view dir, std::string_view like, std::string_view dosPath) {
  Dos::Readable r;
  if (!HostNamesShown(f_.settings, f_.startup.longNames) ||
      !ok(f_.machine.dos.readablePathNamed(dir, like, r)))
    return path(dosPath);
  if (r.host) {
    add(HostShown(f_, std::move(r.text)), true);
  } else {
    add(DisplayForm(r.text, f_.settings.on(sw::SlashSeparators), false, f_.doubleByte()), false);
  }
  return *this;
}

NamedLine& NamedLine::hostText(std::string_view text) {
  add(std::string(text), true);
  return *this;
}

NamedLine& NamedLine::parts(const NamedLine& other) {
  for (const auto& [text, host] : other.parts_) add(text, host);
  return *this;
}

void NamedLine::write() {
  for (const auto& [text, host] : parts_) WriteReadable(f_.screen, text, host);
}

void NamedLine::report() {
  write();
  WriteLine(f_.screen);
}

std::vector<EntrySnapshot> SnapshotEntries(Filer& f, Window w) {
  MapListing(f.storage, f.machine.ems);
  std::vector<EntrySnapshot> out;
  for (int k = 1; k <= f.listingOf(w).count; ++k) {
    out.push_back(SnapshotOf(Entry(f.listings(), w, k)));
  }
  return out;
}

EntrySnapshot SnapshotOf(const FileEntry& e) {
  return {e.name.str(), e.attr, e.mark != 0, e.link != 0, e.time, e.size};
}

bool NeverHandled(const EntrySnapshot& e) { return e.name == ".." || (e.attr & attr::Volume); }

std::string NameAt(const std::vector<EntrySnapshot>& entries, int k) {
  return k >= 1 && k <= int(entries.size()) ? entries[std::size_t(k - 1)].name : std::string();
}

bool ForEachMarked(Filer& f, const std::vector<EntrySnapshot>& list,
                   const std::function<void(const EntrySnapshot&)>& handle) {
  bool done = false;
  for (const EntrySnapshot& e : list) {
    if (Interrupted(f)) {
      done = true;
    } else if (e.marked) {
      handle(e);
      done = true;
    }
  }
  return done;
}

void BeginFileCommand(Filer& f) {
  f.abortFlag = false;
  f.operationFailed = false;
  f.entriesNotDone = 0;
  f.beepAfterCommand = f.settings.on(sw::CommandBeep);
  OpenMessageArea(f.screen);
  ClearMessageArea(f.screen);
}

void NotDone(Filer& f) {
  f.operationFailed = true;
  ++f.entriesNotDone;
}

bool SearchFailed(DosError e) { return !ok(e) && e != DosError::NoMoreFiles && e != DosError::FileNotFound; }

void Unreadable(Filer& f, std::string_view dir) {
  Report(f.screen, Shown(f, WithoutBackslash(f.doubleByte(), dir)) + Msg(" cannot be read."));
  NotDone(f);
}

bool SameNameOnDisk(Filer& f, std::string_view dir, std::string_view source) {
  Dos::Readable other;
  if (!f.startup.longNames || !ok(f.machine.dos.foldedOnto(dir, source, other))) return false;
  NamedLine line(f);
  line.path(source).text(Msg(" and "));
  if (other.host)
    line.hostText(HostShown(f, std::move(other.text)));
  else
    line.text(DisplayForm(other.text, f.settings.on(sw::SlashSeparators), false, f.doubleByte()));
  line.text(Msg(" are one name on this disk.")).report();
  NotDone(f);
  return true;
}

void WriteFinished(Filer& f, Message one, Message many) {
  std::string line = Msg("finished....");
  if (f.entriesNotDone > 0) {
    std::string count = f.entriesNotDone == 1 ? Msg(one) : Msg(many);
    if (std::size_t at = count.find("%1"); at != std::string::npos)
      count.replace(at, 2, std::to_string(f.entriesNotDone));
    line += " " + count;
  }
  WriteText(f.screen, line);
}

}  // namespace kd
