#include "commands/files/file_ops.h"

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

bool CtrlAltHeld(Filer& f) {
  constexpr std::uint8_t both = shift::Ctrl | shift::Alt;
  return (f.machine.keyboard->shiftState() & both) == both;
}

bool Interrupted(Filer& f) { return f.abortFlag || CtrlAltHeld(f); }

void SwallowAbortKey(Filer& f) {
  while (f.machine.keyboard->keyAvailable() && CtrlAltHeld(f)) f.machine.keyboard->readKey();
}

std::string_view DirectoryPart(std::string_view path) {
  std::size_t sep = path.find_last_of('\\');
  if (sep != std::string_view::npos) return path.substr(0, sep + 1);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string_view();
}

std::string_view FileNamePart(std::string_view path) { return path.substr(DirectoryPart(path).size()); }

bool HasWildcards(std::string_view path) { return path.find_first_of("?*") != std::string_view::npos; }

bool EndsInBackslash(std::string_view path) { return !path.empty() && path.back() == '\\'; }

std::string WithoutBackslash(std::string_view path) {
  if (EndsInBackslash(path)) path.remove_suffix(1);
  return std::string(path);
}

bool SameText(std::string_view a, std::string_view b) {
  std::string x(a), y(b);
  UpperCaseInPlace(x, false);
  UpperCaseInPlace(y, false);
  return x == y;
}

bool InsideOrSame(std::string_view path, std::string_view dir) {
  std::string d = WithoutBackslash(dir), p = WithoutBackslash(path);
  if (SameText(p, d)) return true;
  return p.size() > d.size() && p[d.size()] == '\\' && SameText(p.substr(0, d.size()), d);
}

bool SameFile(Filer& f, std::string_view a, std::string_view b) {
  bool same = false;
  return ok(f.machine.dos.sameFile(a, b, same)) && same;
}

bool LeadsIntoSource(Filer& f, std::string_view destination, std::string_view sourceDir) {
  std::string p = WithoutBackslash(destination);
  std::string s = WithoutBackslash(sourceDir);
  while (p.size() > 3) {
    if (SameFile(f, p, s)) return true;
    p = WithoutBackslash(DirectoryPart(p));
  }
  return false;
}

std::string LongLastComponent(Filer& f, std::string_view path) {
  return std::string(FileNamePart(WithoutBackslash(LongPathForm(f, WithoutBackslash(path)))));
}

std::string Msg(Message english) { return std::string(tr(english)); }

void Report(Filer& f, std::string_view line) { WriteLine(f.screen, line); }

std::string Shown(Filer& f, std::string_view path) { return DisplayForm(f, path); }

std::vector<EntrySnapshot> SnapshotEntries(Filer& f, Window w) {
  MapListing(f);
  std::vector<EntrySnapshot> out;
  for (int k = 1; k <= f.listingOf(w).count; ++k) {
    const FileEntry& e = Entry(f, w, k);
    out.push_back({e.name.str(), e.attr, e.mark != 0, e.link != 0, e.time, e.size});
  }
  return out;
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
  f.beepAfterCommand = f.settings.on(sw::CommandBeep);
  OpenMessageArea(f);
  ClearMessageArea(f);
}

}  // namespace kd
