// What the file commands share: the abort check, the text operations on
// paths, the message lines, the snapshot of a window's entries and the
// cursor name the commands choose from the list as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/double_byte.h"
#include "base/text.h"
#include "machine/dos/dos.h"
#include "machine/types.h"
#include "messages/messages.h"
#include "model/window.h"
#include "model/window_model.h"

namespace kd {

class FileOperation;
struct Console;
struct Listings;
struct Settings;

// Ctrl and Alt held together: the user stops a long file operation.
bool CtrlAltHeld(Console& screen);
// Either the keys or an Esc given at a question stop the loops.
bool Interrupted(const FileOperation& op);
// After a stop by the keys, the keystroke that held them is not a command.
void SwallowAbortKey(Console& screen);

// Text operations on DOS paths, a double-byte character taken whole.
std::string_view DirectoryPart(bool doubleByte, std::string_view path);  // up to the last "\" (or "C:")
std::string_view FileNamePart(bool doubleByte, std::string_view path);   // after it
bool HasWildcards(std::string_view path);
std::string WithoutBackslash(bool doubleByte, std::string_view path);
// "C:\A\B" lies inside "C:\A" (or is it): the text begins with the directory.
bool InsideOrSame(bool doubleByte, std::string_view path, std::string_view dir);
// Two paths reach the same file (device and inode).
bool SameFile(Dos& dos, std::string_view a, std::string_view b);
// The destination, or a directory above it, is the source directory
// itself, reached by whatever name (a link, another drive on the same tree).
bool LeadsIntoSource(Dos& dos, std::string_view destination, std::string_view sourceDir);
// The last component of the long path form of path (without its backslash).
std::string LongLastComponent(Dos& dos, bool longNames, std::string_view path);

// A message of the catalogue, as a string to build lines with.
std::string Msg(Message english);

// Lines of the message area.
void Report(Console& screen, std::string_view line);                // a line as it stands
std::string Shown(const FileOperation& op, std::string_view path);  // the display form

// A line that names files as the user reads them: DOS text and paths by
// their host names (in the code page where it holds them, else the
// host's own text), written in one go when no part is host text.
bool HostNamesShown(const Settings& settings, bool longNames);  // the long-name view, with long names in use
class NamedLine {
 public:
  explicit NamedLine(const FileOperation& op) : op_(op) {}
  NamedLine& text(std::string_view dosText);
  NamedLine& path(std::string_view dosPath);  // an existing entry, else its display form
  // A path a copy or a move is about to make: dir + the name of `like`.
  NamedLine& pathNamedAfter(std::string_view dir, std::string_view like, std::string_view dosPath);
  // A name the machine gave in its readable form: host text, or DOS text,
  // each in its display form.
  NamedLine& readable(Dos::Readable name);
  NamedLine& parts(const NamedLine& other);  // what another line holds, after this one's
  void write();                              // at the cursor, without a line end
  void report();                             // as a line of the message area
  // The host's own words, as the host gives them (why a removal failed).
  NamedLine& hostText(std::string_view text);

 private:
  void add(std::string text, bool host);
  const FileOperation& op_;
  std::vector<std::pair<std::string, bool>> parts_;
};

// The entries of a window as they were when the command started.
struct EntrySnapshot {
  std::string name;
  std::uint8_t attr = 0;
  bool marked = false;
  bool link = false;
  std::uint32_t time = 0;
  std::int64_t size = 0;
  std::string host;  // its host name, when NoteHostNames took it
};
std::vector<EntrySnapshot> SnapshotEntries(const Listings& l, Window w);
EntrySnapshot SnapshotOf(const FileEntry& e);
// An alias can move while its entry stays: removing or moving one of two
// names whose aliases met gives the other the first alias again. A command
// that changes the directory it works down takes the host names of the
// marked aliases of here before it begins, and names each entry as the
// directory names it when its turn comes.
void NoteHostNames(Dos& dos, const std::string& here, std::vector<EntrySnapshot>& list);
EntrySnapshot NamedNow(Dos& dos, const std::string& here, const EntrySnapshot& e);
// The parent entry and the volume label can be marked but are never the
// object of a file command.
bool NeverHandled(const EntrySnapshot& e);
// Entry k (from 1) of the snapshot, or an empty name beyond its ends.
std::string NameAt(const std::vector<EntrySnapshot>& entries, int k);

// The marked entries of list in list order, each given to handle; once
// the user stops (Ctrl+Alt, or Esc at a question) the loop only runs out.
// True when an entry was handled or the loop was stopped: then the cursor
// entry is not taken in place of the marked ones.
bool ForEachMarked(FileOperation& op, const std::vector<EntrySnapshot>& list,
                   const std::function<void(const EntrySnapshot&)>& handle);

// An entry the command could not do: its failure line is written, and it
// is counted for the end of the command.
void NotDone(FileOperation& op);
// Where the file system of dir takes source's name for another entry
// (it folds case, and a case twin of source came there first): a line
// naming both, counted, and true.
bool SameNameOnDisk(FileOperation& op, std::string_view dir, std::string_view source);
// A directory whose entries could not be read: a line naming it, counted.
void Unreadable(FileOperation& op, std::string_view dir);
// The end of the command: "finished...." (no line end), and after it how
// many entries it could not do, when any ("finished.... 3 entries were not
// copied."); one and many are the two forms, many with %1 for the count.
void WriteFinished(FileOperation& op, Message one, Message many);
// A search of a directory that ended without reading it (not merely
// finding nothing).
bool SearchFailed(DosError e);

}  // namespace kd
