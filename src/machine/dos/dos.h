// DOS over the host: drives mapped to host directories, 8.3 names with
// stable aliases, handles, the directory search, attributes, the arena, the
// environment and the command interpreter. Every path in and out is DOS text
// in the machine's code page; host names never leave this layer.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/pstr.h"
#include "machine/memory/memory.h"
#include "machine/types.h"

namespace kd {

// Set by the companion: the descriptor of the kernel's directory watch it
// keeps for the filer across its starts, so that a filer ending does not
// wait for the kernel to let go of its watches.
inline constexpr const char kWatchVariable[] = "ZORVA_WATCH";
// Set by the companion for a filer it starts again after a command that
// did not end well: the exit code, or the signal's name ("SIGTERM"). It is
// the filer's alone: no command sees it.
inline constexpr const char kStatusVariable[] = "ZORVA_STATUS";
// Set by the companion for the first filer it starts while it still has
// work that must be done before the filer's first screen (the workspaces
// of companions that are gone removed): the read end of a pipe whose
// other end the companion closes when it is done. The filer's alone.
inline constexpr const char kReadyVariable[] = "ZORVA_READY";

struct DosOptions {
  std::map<char, std::string> drives;  // 'C' -> host directory
  int codePage = 437;                  // 437 or 932
  unsigned memoryKiB = 0;              // 0: the default arena size
  std::string hostCwd;                 // start directory (host form); empty: getcwd
  std::string programHostPath;         // the running executable (host form)
  // The DOS environment, host bytes (TMP, KDDEF, COMSPEC ...); also what
  // a child process gets as its environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // False: act as on a file system without extended attributes (tests).
  bool extendedAttributes = true;
  // Searches of directories with at least this many entries read the
  // entries' stat and stored attributes on more threads as well.
  std::size_t readAheadFrom = 64;
  unsigned readAheadThreads = 6;  // the median start at 1,000 entries gained to six, not beyond
  int watchDescriptor = -1;       // an inherited inotify instance (kWatchVariable); -1: a new one
  std::string commandStatus;      // kStatusVariable: how the handed-over command ended; empty: well
  // Reads ZORVA_DRIVES (else C=/ and H=$HOME), ZORVA_MEMORY and ZORVA_WATCH. Each
  // entry or value that cannot be used is left out and named on a line of
  // its own in error.
  static DosOptions fromEnvironment(int codePage, std::string* error = nullptr);
};

// One record of the directory search (the DTA fields the filer reads).
struct FindRecord {
  std::uint8_t attr = 0;
  std::uint32_t time = 0;  // packed DOS date (high word) and time (low word)
  std::int64_t size = 0;   // 64-bit: host files pass 2 GiB
  PStr<12> name;           // 8.3 name or alias, upper case, with the dot
  bool link = false;       // the host entry is a symbolic link
  // For the user to read: the entry's host name, and its code-page form
  // when the code page holds every character of it and it has no control
  // code (else empty: the screen draws the host name as host text). They
  // point into the search's own listing, or into its FindState for the
  // last record, valid until the search goes on; empty for ".", ".." and
  // the volume label, whose DOS name is all.
  std::string_view hostName;
  std::string_view hostNameText;
};

struct FindCursor;

// A directory search in progress (find first / find next). Owned by the
// caller; abandoning it is fine. Records are made as find next asks for
// them, so a search of a huge directory costs only what is taken.
struct FindState {
  std::vector<FindRecord> results;  // unused; kept for older callers
  std::size_t next = 0;
  std::shared_ptr<FindCursor> cursor;
  // The host names of the last record, which a search that lets go of its
  // listing with it keeps here for the record to point at.
  std::string lastHostName, lastHostNameText;
};

// What cp -p keeps of an entry: its mode, owner and times, as the host
// has them.
struct EntryState {
  std::uint32_t mode = 0, uid = 0, gid = 0;
  std::int64_t accessed[2] = {}, modified[2] = {};  // seconds, nanoseconds
};

struct DiskFreeInfo {
  std::uint64_t totalClusters = 0;
  std::uint64_t freeClusters = 0;
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t bytesPerSector = 0;
};

struct VolumeInfo {
  DosText fileSystem;       // "FAT" style name of the file system
  std::uint16_t flags = 0;  // 71A0h BX: case preserved, long names ...
  std::uint16_t maxNameLength = 255;
  std::uint16_t maxPathLength = 260;
};

namespace open_mode {
constexpr std::uint8_t Read = 0, Write = 1, ReadWrite = 2;
}

enum class SeekFrom { Start = 0, Current = 1, End = 2 };

namespace strategy {
constexpr std::uint8_t FirstFit = 0, BestFit = 1, LastFit = 2;
}

// 2Ah / 2Ch: the local date and time.
struct DosDateTime {
  std::uint16_t year = 1980;
  std::uint8_t month = 1, day = 1;
  std::uint8_t dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
  std::uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Called around a child process, so the terminal can be handed over.
struct ChildHooks {
  std::function<void()> before;
  std::function<void()> after;
};

class Dos {
 public:
  Dos(Memory& memory, DosOptions options);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  int codePage() const;

  // Drives and directories. Drive numbers: 0 = A.
  std::uint8_t currentDrive() const;
  DosError setDrive(std::uint8_t drive);
  // 47h: the current directory of a drive (1 = A, 0 = current), without
  // the drive and the leading backslash.
  DosError currentDirectory(std::uint8_t drive, DosText& out) const;
  DosError changeDir(std::string_view path);

  // A number that changes whenever the directory does: a name added,
  // taken or renamed, an entry written or given other attributes or
  // times, the directory itself moved or removed. The kernel tells of
  // these as they happen, so asking costs no look at the disk; where it
  // cannot (another machine's file system, no watches left) the
  // directory's own times stand in, which see names only. The last few
  // directories asked about are followed.
  DosError changeStamp(std::string_view dosDir, std::uint64_t& stamp);

  // Directory search (4Eh / 4Fh). A search that asks for hidden and system
  // entries alike may leave the stored attributes (hidden, system, archive
  // as kept beside the file) unread, for a caller that counts and sizes
  // entries and never looks at those bits: its records carry what the
  // entry's type, mode and name give (a file is archived, a dot name
  // hidden) and cost one stat each. Later: the same records, and the
  // stored bits are read when settleStoredBits asks, so that a screen can
  // be shown before they are all read.
  enum class StoredBits : std::uint8_t { Read, Unread, Later };
  DosError findFirst(std::string_view path, std::uint16_t attrs, FindState& state, FindRecord& out,
                     StoredBits stored = StoredBits::Read);
  // The stored bits searches left for later, read now: changed hears of
  // each entry whose attributes differ from those its record gave, with
  // the path its search was given and the entry's DOS name. With only,
  // just the entries it takes are read and the others stay for later.
  using StoredBitsChanged = std::function<void(std::string_view search, std::string_view name, std::uint8_t)>;
  using StoredBitsWanted = std::function<bool(std::string_view search, std::string_view name)>;
  void settleStoredBits(const StoredBitsChanged& changed, const StoredBitsWanted& only = {});
  bool storedBitsPending() const;
  DosError findNext(FindState& state, FindRecord& out);
  // How many more records findNext would give, counted from the names
  // alone (an entry's type and a leading dot stand for its attributes), so
  // a huge directory costs little more than its listing. No record is
  // taken.
  std::size_t countRemaining(const FindState& state) const;
  // How many searches findFirst has started, so tests and benchmarks can
  // see how often a directory is read.
  std::size_t searchesStarted() const;

  // Handles (3Ch to 42h).
  DosError create(std::string_view path, std::uint8_t attrs, std::uint16_t& handle);
  DosError open(std::string_view path, std::uint8_t mode, std::uint16_t& handle);
  DosError close(std::uint16_t handle);
  DosError read(std::uint16_t handle, void* buffer, std::size_t count, std::size_t& got);
  DosError write(std::uint16_t handle, const void* buffer, std::size_t count, std::size_t& wrote);
  DosError seek(std::uint16_t handle, std::int64_t offset, SeekFrom from, std::int64_t& position);
  // 5Bh: as create, but an existing name is FileExists and stays untouched.
  DosError createNew(std::string_view path, std::uint8_t attrs, std::uint16_t& handle);
  // Moves up to count bytes from one handle to the other by the host's
  // in-kernel copy where it works, else up to bufferSize bytes through
  // buffer; moved 0 is the end of the source.
  DosError copyBlock(std::uint16_t from, std::uint16_t to, void* buffer, std::size_t bufferSize,
                     std::size_t count, std::size_t& moved);
  // 4301h by handle: the attributes of an open file (the copy gives them
  // to its work file before the rename, with no path to look up again).
  DosError setHandleAttributes(std::uint16_t handle, std::uint8_t attrs);
  // The access and modification times of one file given to another, whole:
  // those it had when opened by name, so that a file changed while it is
  // copied never looks older than its copy.
  DosError copyFileTimes(std::uint16_t from, std::uint16_t to);
  // The permission bits and, as root, the owner of one open file given to
  // another, as cp -p keeps them (a user who may not give the group
  // keeps it, and the set-id bits are then dropped). The copy asks for it
  // before the first byte, so its data is never more open than its source.
  DosError copyFileMode(std::uint16_t from, std::uint16_t to);
  // A new file in the directory dir that has no name yet (the host's
  // unnamed file), private (0600) until copyFileMode: what a copy writes
  // when it makes a new file, so that an end of the filer at any moment
  // leaves nothing of it. InvalidFunction where the file system has none.
  DosError createUnnamed(std::string_view dir, std::uint16_t& handle);
  // As createUnnamed, made at once with the permission bits of the open
  // file `from` where it is the user's own and has no set-id or sticky
  // bit (so it is never more open than its source, and copyFileMode then
  // has nothing to change); private otherwise.
  DosError createUnnamed(std::string_view dir, std::uint16_t from, std::uint16_t& handle);
  // The unnamed file of handle takes its place in toDir under the exact
  // host name of `like` (as createNamed names it), never over an entry
  // that is there (FileExists).
  DosError nameUnnamed(std::uint16_t handle, std::string_view toDir, std::string_view like);
  // As nameUnnamed, named after the file open as likeHandle (as createNamed
  // by handle names it).
  DosError nameUnnamed(std::uint16_t handle, std::string_view toDir, std::uint16_t likeHandle);
  // The copy of a new file asked for ahead: source (a file) into the
  // directory toDir under its own host name, as open, createUnnamed from
  // it, a kernel copy of at most `most` bytes and copyFileTimes make it,
  // made meanwhile on a thread of its own. Nothing is named: takeAhead
  // gives the two files; one not taken goes when the next is taken or
  // dropAhead is called. Nothing is asked where the machine cannot check
  // the copy later without a look at the disk.
  void copyAhead(std::string_view source, std::string_view toDir, std::size_t most);
  // The copy asked ahead for source into toDir, where it was made whole
  // and is what open and createUnnamed would give now (the same source
  // by the same name, the same directory): in as open gives it, out the
  // new unnamed file with the data in it and its times; the first
  // copyBlock between them gives what was moved, copyFileTimes has
  // nothing left to do. False otherwise, and the caller opens and makes
  // both itself.
  bool takeAhead(std::string_view source, std::string_view toDir, std::uint16_t& in, std::uint16_t& out);
  // Every copy asked ahead and not taken goes (the end of a command).
  void dropAhead();
  // A copy's work file, open as handle: marked as the filer's own (its
  // access time holds the process id under a mark no file gets by
  // itself), and removed by any ending of the process that can be caught
  // until workFileEnded.
  DosError markWorkFile(std::uint16_t handle);
  void workFileEnded();
  // A work file left by a filer that ended before its copy was done: the
  // mark is there and its process is gone. Such a file is the filer's to
  // remove.
  bool isStaleWorkFile(std::string_view path);
  // The same for entries named by path, their times with them: what a
  // copied or moved directory gets once its contents are in it, taken
  // from its source before they moved.
  DosError entryState(std::string_view path, EntryState& out);
  DosError giveEntryState(std::string_view path, const EntryState& state);
  DosError setFileTime(std::uint16_t handle, std::uint32_t dosTime);

  // Names (39h to 43h, 56h, 17h).
  DosError remove(std::string_view path);
  // As remove, for the entry a search has just given: a plain file by its
  // record (neither read-only, a directory nor a link) is removed with no
  // further look at it; any other is looked at as remove does.
  DosError removeFound(std::string_view path, const FindRecord& found);
  DosError makeDir(std::string_view path);
  DosError removeDir(std::string_view path);
  DosError rename(std::string_view from, std::string_view to);
  // The entry a path names (a file, a link, a directory with its tree)
  // moved into the freedesktop.org trash of its file system, where the
  // desktop's tools list and restore it. Where no trash can be made
  // (read-only, no permission, no home known) it fails and the entry stays.
  DosError moveToTrash(std::string_view path);
  // File-control-block rename in the current directory of the pattern's
  // drive: "?" in the new name keeps the old character at that place.
  DosError renameBlock(std::string_view oldPattern, std::string_view newPattern);
  DosError getAttributes(std::string_view path, std::uint8_t& attrs);
  DosError setAttributes(std::string_view path, std::uint8_t attrs);
  // Why the last remove, removeFound, removeDir or setAttributes failed,
  // in the host's words ("Permission denied", "Directory not empty",
  // "Read-only file system"), as DOS's extended error tells more than the
  // error code; empty once one of them has succeeded.
  std::string failureReason() const;

  DosError diskFree(std::uint8_t drive /* 1 = A, 0 = current */, DiskFreeInfo& out);

  // Long-file-name functions.
  void trueVersion(std::uint8_t& major, std::uint8_t& minor) const;  // 3306h
  DosError volumeInfo(std::string_view root, VolumeInfo& out);       // 71A0h
  DosError longPathForm(std::string_view path, DosText& out);        // 7160h CX=8002h
  // The path with every host name in full, for the user to read: what
  // the code page lacks is "?", one for each character. Never a path to open.
  DosError hostPathForm(std::string_view path, DosText& out);
  // The same path for the screen: its code-page form when the code page
  // holds every host name on it (host false), else the host's own bytes
  // of every name on it (host true), drawn through the host-text write.
  struct Readable {
    std::string text;
    bool host = false;
  };
  DosError readablePath(std::string_view path, Readable& out);
  // The path of an entry named after `like` in the directory toDir (what
  // a copy or a move makes there), read the same way.
  DosError readablePathNamed(std::string_view toDir, std::string_view like, Readable& out);
  // The entry of toDir that its file system takes like's host name for,
  // when that is not the name itself (a file system that folds case holds
  // "README" where "readme" was to go), read the same way; FileNotFound
  // when there is none.
  DosError foldedOnto(std::string_view toDir, std::string_view like, Readable& out);
  // A host name (or host path text) ready for the screen in the same way.
  Readable readableName(std::string_view host) const;
  // Searches by the host names a user reads. The typed DOS text as a
  // pattern of host text, its letters folded to capitals; and whether a
  // host name begins as such a pattern says ("?" one character, "*" any
  // run of them, other characters themselves without regard to case).
  std::string hostPattern(std::string_view typed) const;
  static bool hostNameMatches(std::string_view pattern, std::string_view host);
  // A host name with its letters folded to capitals, for comparing.
  static std::string foldedHostName(std::string_view host);
  DosError longMakeDir(std::string_view path);                      // 7139h
  DosError longRename(std::string_view from, std::string_view to);  // 7156h
  // As longRename, but an existing regular file at `to` is replaced in one
  // step (the copy putting its work file in place). Refuses a directory,
  // and the source itself reached by another name.
  DosError longReplace(std::string_view from, std::string_view to);
  // Entries named after another entry: the new one gets exactly the host
  // name of `like`, whatever bytes it holds (names the code page cannot
  // show, names too long for a DOS path), so a copy or a move never gives
  // a host file an alias for a name. toDir is a directory.
  // renameNamed: `from` goes into toDir under that name; an existing
  // regular file of that name is replaced only when asked (never the
  // source itself, never a directory or a read-only file).
  DosError renameNamed(std::string_view from, std::string_view toDir, std::string_view like, bool replace);
  // makeDirNamed: made is the new directory's DOS name in toDir; for a
  // name that exists already it is that entry's, with FileExists. A new
  // one is private (0700) until copyEntryState gives it its mode.
  DosError makeDirNamed(std::string_view toDir, std::string_view like, DosText& made);
  // createNamed: a new file in toDir under that name, as createNew makes
  // one (FileExists when the name is taken), private (0600) until
  // copyFileMode; made is its DOS name.
  DosError createNamed(std::string_view toDir, std::string_view like, std::uint16_t& handle, DosText& made);
  // As createNamed, named after the file open as likeHandle (a copy's
  // source, so its name is not looked up again).
  DosError createNamed(std::string_view toDir, std::uint16_t likeHandle, std::uint16_t& handle,
                       DosText& made);
  // The DOS name an entry named like `like` has in toDir; FileNotFound when none.
  DosError namedIn(std::string_view toDir, std::string_view like, DosText& name);
  // The host name of the entry a path names, and back: the DOS name the
  // entry of that host name has in dir now. A name's alias can move while
  // the entry stays (the name it once lost to another is free again), so
  // a command that works down a list of names made before it began finds
  // each entry again by its host name. FileNotFound when none.
  DosError hostNameOf(std::string_view path, std::string& host);
  DosError nameNow(std::string_view dir, std::string_view host, DosText& name);
  DosError namedIn(std::string_view toDir, std::uint16_t likeHandle, DosText& name);
  // Whether two paths reach the same file (device and inode, links followed).
  DosError sameFile(std::string_view a, std::string_view b, bool& same);
  // Whether two paths lie on one file system (a move between them renames).
  DosError sameFileSystem(std::string_view a, std::string_view b, bool& same);
  // A symbolic link made again at `to` (a long name), pointing where
  // `from` points; an existing `to` is FileExists.
  DosError copyLink(std::string_view from, std::string_view to);

  // Conventional-memory arena (48h, 49h, 5800h / 5801h), in paragraphs;
  // largest is set when there is not enough memory.
  DosError allocate(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest);
  DosError release(std::uint16_t segment);
  std::uint8_t allocationStrategy() const;
  void setAllocationStrategy(std::uint8_t strategy);

  // Environment, flags, code page.
  DosText getEnv(std::string_view name) const;  // empty when unset
  bool verify() const;
  void setVerify(bool on);
  bool ctrlBreak() const;
  void setCtrlBreak(bool on);
  DosDateTime getDateTime() const;  // the host's local time (clock.cc)

  // Host values that the filer uses as DOS paths (TMP, KDDEF, the program's
  // directory, the start directory) come through here. A path too deep for
  // DOS gets a drive of its own (free letters from Z: down).
  DosError hostToDos(std::string_view hostPath, DosText& dosPath);
  DosError dosToHost(std::string_view dosPath, std::string& hostPath) const;
  DosText programDirectory();  // DOS path of the executable's folder, with backslash
  // The few host places the filer's own files are looked for in before
  // they get DOS paths (its configuration): the executable's folder, a
  // variable's host bytes, and whether a regular file is there.
  std::string programHostDirectory() const;
  std::string hostEnv(std::string_view name) const;  // empty when unset
  bool hostFileExists(std::string_view hostPath) const;
  // Drive letters assigned since the last call (for the message line).
  std::vector<char> takeNewDrives();
  // The drive was given to a directory below none of the mapped drives
  // (rather than to one too deep for DOS).
  bool outsideMappedDrives(char letter) const;
  // The drives given to directories too deep for DOS (letter -> host
  // directory); a restarted filer gets them back, so its windows on them
  // still exist. The hook runs after every new one.
  std::map<char, std::string> automaticDrives() const;
  void restoreAutomaticDrives(const std::map<char, std::string>& drives);
  void setAutomaticDrivesHook(std::function<void()> hook);

  // Host text files (UTF-8) shown as DOS text. The length of the host
  // character a byte starts (0: it starts none of more than one byte);
  // whether bytes read from a file are host text (a character cut at the
  // end counts unless the bytes are the whole file); one host character
  // in the code page, or the replacement character when the code page
  // lacks it (false: the bytes are not one host character).
  std::size_t hostCharacterLength(std::uint8_t lead) const;
  bool isHostText(std::string_view bytes, bool whole) const;
  bool hostCharacter(std::string_view sequence, DosText& out) const;
  DosText replacementCharacter() const;
  // A whole host text (UTF-8) in the code page, character by character: a
  // character the code page lacks, or holds only as a control code, and a
  // byte that starts no character become "?", and firstLost (when given)
  // gets the offset of the first of them (npos when there is none).
  DosText hostTextAsDos(std::string_view host, std::size_t* firstLost = nullptr) const;

  // Standard output of the program (the DOS screen), code-page text.
  void writeStdout(std::string_view text);

  // 4B00h through the command interpreter: COMSPEC, else SHELL, else
  // /bin/sh; "/c line" becomes "-c line". Afterwards the current drive and
  // directory follow the directory the child left behind.
  DosError runInterpreter(std::string_view arguments, int& exitCode);
  void setChildHooks(ChildHooks hooks);
  // The user stopped the last run (the terminal's interrupt or quit key
  // while it ran, or the command ended by one of those signals).
  bool lastRunInterrupted() const;
  // How the command the companion ran before this start ended, when not
  // well: an exit code ("127") or a signal's name ("SIGTERM"); else empty.
  const std::string& handedOverStatus() const;

  // The host dialect of command lines (shell_words.cc). The file or
  // directory a DOS path names, as one word of the interpreter's shell
  // syntax: its host path, its host name alone, that name without its last
  // extension (a name that starts with "-" as "./-name", so no program
  // takes it for options), or a directory's host path ending in "/". The word is DOS
  // text; with asciiOnly it holds no byte beyond ASCII, so it passes
  // anywhere unconverted.
  enum class WordForm { Path, Name, Base, DirectoryWithSlash };
  DosError shellWord(std::string_view dosPath, WordForm form, DosText& out, bool asciiOnly = false) const;
  // The line that runs the script a DOS path names inside the shell itself.
  DosError scriptCall(std::string_view dosPath, DosText& out, bool asciiOnly = false) const;
  // A text file for host programs: each line in host text, ended by LF,
  // made new in place of a file of ours that was there; mode 0700 when
  // executable, else 0600. Anything else in that place (another user's
  // file, a link) is refused, never opened.
  DosError writeHostLines(std::string_view dosPath, const std::vector<DosText>& lines, bool executable);
  // As writeHostLines (mode 0600), one line a file: the host name of each
  // DOS path, the name a host program opens.
  DosError writeHostNames(std::string_view dosPath, const std::vector<DosText>& files);
  // A file a host program wrote for us (the work file), at most limit
  // bytes: read only when it is a regular file of our own, not a link;
  // AccessDenied otherwise. removeOwnFile deletes such a file of ours and
  // nothing of anyone else's.
  DosError readOwnFile(std::string_view dosPath, std::string& text, std::size_t limit);
  DosError removeOwnFile(std::string_view dosPath);
  // The DOS name of the entry of dosDir that a host program named: the last
  // part of a host path (its host name, or a DOS name), upper case, at most
  // 12 characters; the entry's 8.3 name or alias when it is there.
  DosText listedName(std::string_view dosDir, std::string_view hostWord);

  // While one lives, what the kernel tells of the directories is taken in
  // once for all the calls made meanwhile, as for the look-ups of one call:
  // the calls of one file's copy look at the same two directories again
  // and again. What the machine changes itself is taken in at the next
  // check; another program's change shows once the look is over.
  class OneLook {
   public:
    explicit OneLook(Dos& dos);
    ~OneLook();
    OneLook(const OneLook&) = delete;
    OneLook& operator=(const OneLook&) = delete;

   private:
    Dos& dos_;
  };
  // Within a look, the next check takes in what the kernel told since:
  // after the user was asked something, which may take a while.
  void lookAgain();

  struct Impl;  // public so the files of this folder can share helpers

 private:
  DosError removeFile(std::string_view path, const FindRecord* plain);
  DosError removeDirectory(std::string_view path);
  DosError changeAttributes(std::string_view path, std::uint8_t attrs);
  std::unique_ptr<Impl> impl_;
};

}  // namespace kd
