/*
 * Gives the file commands their common steps: path text, the stop check, message lines and the
 * list of entries to work on. A command takes snapshots of the window's entries, and ForEachMarked
 * hands it the marked ones until a stop. Failures go through NotDone, whose count in the
 * FileOperation WriteFinished turns into the last line. Lines that name files are gathered in a
 * NamedLine, which keeps host text and DOS text apart until they are written.
 */
#include "commands/files/file_ops.h"

#include <algorithm>

#include "base/double_byte.h"
#include "base/text.h"
#include "commands/files/file_operation.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/accessors.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/listings.h"
#include "model/settings.h"

namespace kd {

bool CtrlAltHeld(Console& screen) {
  constexpr std::uint8_t both = shift::Ctrl | shift::Alt;
  // Compared with the whole mask, since a test for nonzero would already stop on Ctrl or Alt
  // alone.
  return (screen.keyboard->shiftState() & both) == both;
}

bool Interrupted(const FileOperation& op) { return op.aborted || CtrlAltHeld(op.screen); }

// Keys are dropped only while both are still held; what is typed after their release stays for the
// command loop.
void SwallowAbortKey(Console& screen) {
  while (screen.keyboard->keyAvailable() && CtrlAltHeld(screen)) screen.keyboard->readKey();
}

// "C:\A\F.TXT" gives "C:\A\", "C:F.TXT" gives "C:" and "F.TXT" gives nothing. The result is a view
// into path and must not outlive its text.
std::string_view DirectoryPart(bool doubleByte, std::string_view path) {
  if (std::size_t cut = AfterLastBackslash(path, doubleByte)) return path.substr(0, cut);
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string_view();
}

// Cut where DirectoryPart ends, so the two parts joined give the path again.
std::string_view FileNamePart(bool doubleByte, std::string_view path) {
  return path.substr(DirectoryPart(doubleByte, path).size());
}

// One pass over the text: find_first_of would look each byte up in the set.
bool HasWildcards(std::string_view path) {
  return std::any_of(path.begin(), path.end(), [](char c) { return c == '?' || c == '*'; });
}

// Takes off one backslash at most, and the root's too: "C:\" becomes "C:".
std::string WithoutBackslash(bool doubleByte, std::string_view path) {
  if (EndsInBackslash(path, doubleByte)) path.remove_suffix(1);
  return std::string(path);
}

bool InsideOrSame(bool doubleByte, std::string_view path, std::string_view dir) {
  std::string d = WithoutBackslash(doubleByte, dir), p = WithoutBackslash(doubleByte, path);
  if (SameText(p, d)) return true;
  // The character after the directory must be a backslash: with "C:\A", p[4] of "C:\AB" is "B", so
  // that path is not inside. The root works as well, because it was cut to "C:" and p[2] of "C:\A"
  // is the backslash.
  return p.size() > d.size() && p[d.size()] == '\\' && SameText(p.substr(0, d.size()), d);
}

bool SameFile(Dos& dos, std::string_view a, std::string_view b) {
  bool same = false;
  // A check that fails counts as not the same, so false does not prove two different files.
  return ok(dos.sameFile(a, b, same)) && same;
}

bool LeadsIntoSource(Dos& dos, std::string_view destination, std::string_view sourceDir) {
  bool doubleByte = dos.codePage() == 932;
  std::string p = WithoutBackslash(doubleByte, destination);
  std::string s = WithoutBackslash(doubleByte, sourceDir);
  // Each round drops one component: "D:\X\Y" is compared, then "D:\X", then p is "D:" and the loop
  // ends.
  while (p.size() > 3) {
    if (SameFile(dos, p, s)) return true;
    p = WithoutBackslash(doubleByte, DirectoryPart(doubleByte, p));
  }
  return false;
}

std::string LongLastComponent(Dos& dos, bool longNames, std::string_view path) {
  bool doubleByte = dos.codePage() == 932;
  // The backslash goes first, as "C:\A\B\" would otherwise have an empty last component. The
  // string is built while the temporary path still lives; a returned view would dangle.
  return std::string(FileNamePart(
      doubleByte,
      WithoutBackslash(doubleByte, LongPathForm(dos, longNames, WithoutBackslash(doubleByte, path)))));
}

std::string Msg(Message english) { return std::string(tr(english)); }

void Report(Console& screen, std::string_view line) { WriteLine(screen, line); }

std::string Shown(const FileOperation& op, std::string_view path) {
  return DisplayForm(op.screen, op.startup.longNames, path);
}

namespace {

// Host text of a path in the display form: "/" for "" when asked.
std::string HostShown(const FileOperation& op, std::string text) {
  if (op.settings.on(sw::SlashSeparators)) std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace

// Neighbouring pieces of one kind are merged, so parts_ alternates between DOS and host text, and
// a line of DOS text alone is a single part and a single write.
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
  if (!HostNamesShown(op_.settings, op_.startup.longNames) || !ok(op_.machine.dos.readablePath(dosPath, r))) {
    add(Shown(op_, dosPath), false);
    return *this;
  }
  return readable(std::move(r));
}

NamedLine& NamedLine::pathNamedAfter(std::string_view dir, std::string_view like, std::string_view dosPath) {
  Dos::Readable r;
  // When the new name cannot be had, path tries dosPath itself and falls back to its display form
  // in turn.
  if (!HostNamesShown(op_.settings, op_.startup.longNames) ||
      !ok(op_.machine.dos.readablePathNamed(dir, like, r)))
    return path(dosPath);
  return readable(std::move(r));
}

NamedLine& NamedLine::readable(Dos::Readable name) {
  if (name.host) {
    // Host text only has its separators changed; DisplayForm is for DOS text, read with the
    // double-byte rule.
    add(HostShown(op_, std::move(name.text)), true);
  } else {
    add(DisplayForm(name.text, op_.settings.on(sw::SlashSeparators), false, op_.doubleByte()), false);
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
  for (const auto& [text, host] : parts_) WriteReadable(op_.screen, text, host);
}

void NamedLine::report() {
  write();
  WriteLine(op_.screen);
}

std::vector<EntrySnapshot> SnapshotEntries(const Listings& l, Window w) {
  l.map();
  std::vector<EntrySnapshot> out;
  // Entries count from 1 while the vector starts at 0; NameAt takes the same one off again.
  for (int k = 1; k <= l.of(w).count; ++k) {
    out.push_back(SnapshotOf(Entry(l, w, k)));
  }
  return out;
}

EntrySnapshot SnapshotOf(const FileEntry& e) {
  return {e.name.str(), e.attr, e.mark != 0, e.link != 0, e.time, e.size, {}};
}

namespace {

// A real name may hold "~" too; that costs one lookup and does no harm.
bool MayBeAlias(const EntrySnapshot& e) { return e.name.find('~') != std::string::npos; }

}  // namespace

void NoteHostNames(Dos& dos, const std::string& here, std::vector<EntrySnapshot>& list) {
  // After a failed lookup host is left empty, which makes NamedNow return the entry under its old
  // name.
  for (EntrySnapshot& e : list)
    if (e.marked && MayBeAlias(e) && !ok(dos.hostNameOf(here + e.name, e.host))) e.host.clear();
}

// If the entry noted as "LONGNA~2.TXT" is now listed as "LONGNA~1.TXT", a copy with the new name
// is returned; the snapshot in the list stays as it was.
EntrySnapshot NamedNow(Dos& dos, const std::string& here, const EntrySnapshot& e) {
  DosText now;
  if (e.host.empty() || !ok(dos.nameNow(here, e.host, now)) || now == e.name) return e;
  EntrySnapshot moved = e;
  moved.name = now;
  return moved;
}

// ForEachMarked does not filter these out, so the handler has to ask.
bool NeverHandled(const EntrySnapshot& e) { return e.name == ".." || (e.attr & attr::Volume); }

std::string NameAt(const std::vector<EntrySnapshot>& entries, int k) {
  return k >= 1 && k <= int(entries.size()) ? entries[std::size_t(k - 1)].name : std::string();
}

// With nothing marked and no stop the result is false, and the caller may turn to the cursor
// entry.
bool ForEachMarked(FileOperation& op, const std::vector<EntrySnapshot>& list,
                   const std::function<void(const EntrySnapshot&)>& handle) {
  bool done = false;
  for (const EntrySnapshot& e : list) {
    if (Interrupted(op)) {
      done = true;
    } else if (e.marked) {
      handle(e);
      done = true;
    }
  }
  return done;
}

// Writes nothing itself: the caller reports the failure line, as Unreadable does.
void NotDone(FileOperation& op) {
  op.anyFailed = true;
  ++op.entriesNotDone;
}

bool SearchFailed(DosError e) { return !ok(e) && e != DosError::NoMoreFiles && e != DosError::FileNotFound; }

void Unreadable(FileOperation& op, std::string_view dir) {
  Report(op.screen, Shown(op, WithoutBackslash(op.doubleByte(), dir)) + Msg(" cannot be read."));
  NotDone(op);
}

// Meant for after a failed write. True means the line is written and the entry counted, so the
// caller must not call NotDone again; false leaves both to the caller, as in Transfer.
bool SameNameOnDisk(FileOperation& op, std::string_view dir, std::string_view source) {
  Dos::Readable other;
  if (!op.startup.longNames || !ok(op.machine.dos.foldedOnto(dir, source, other))) return false;
  NamedLine(op)
      .path(source)
      .text(Msg(" and "))
      .readable(std::move(other))
      .text(Msg(" are one name on this disk."))
      .report();
  NotDone(op);
  return true;
}

void WriteFinished(FileOperation& op, Message one, Message many) {
  std::string line = Msg("finished....");
  if (op.entriesNotDone > 0) {
    std::string count = op.entriesNotDone == 1 ? Msg(one) : Msg(many);
    // A text without "%1", as the form for one entry may be, is used as it stands; replace at npos
    // would throw.
    if (std::size_t at = count.find("%1"); at != std::string::npos)
      count.replace(at, 2, std::to_string(op.entriesNotDone));
    line += " " + count;
  }
  WriteText(op.screen, line);
}

}  // namespace kd
