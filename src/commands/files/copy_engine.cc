#include "commands/files/copy_engine.h"

#include "base/path.h"
#include "commands/files/file_operation.h"
#include "commands/files/file_ops.h"
#include "commands/files/file_transfer.h"
#include "commands/files/operation_progress.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/filer.h"
#include "model/paths.h"
#include "model/settings.h"

namespace kd {

namespace {

constexpr std::uint8_t kKeptDirAttrs = attr::Hidden | attr::System | attr::Archive;  // read-only comes last

std::uint16_t CopyMask(FileOperation& op) { return op.settings.number(num::CopyAttributes); }
int CopyOption(FileOperation& op) { return op.settings.number(num::CopyOption); }

bool LookUp(FileOperation& op, std::string_view path, std::uint16_t attrs, FindRecord& out) {
  FindState search;
  return ok(op.machine.dos.findFirst(path, attrs, search, out));
}

bool CannotCopy(FileOperation& op) {
  Report(op.screen, Msg("Can not copy."));
  NotDone(op);
  return false;
}

std::string Expanded(const FileOperation& op, std::string_view path) {
  return ExpandPath(op.machine.dos, path, op.doubleByte());
}

bool IsDotEntry(const FindRecord& r) { return r.name == "." || r.name == ".."; }

// A directory whose tree is copied: the source and destination of one
// CopyItem. Each level has its own relative path on each side, since a
// long name made in the destination need not get the source's alias.
// whole: every file of the tree so far went whole.
struct TreeCopy {
  std::string source, destination;
  bool whole = true;
};

void CopyTree(FileOperation& op, TreeCopy& tree, const std::string& from, const std::string& to) {
  // A walk of a tree checks the same directories again and again between
  // the changes it makes: the kernel's news of them is read after each
  // change, and at most every millisecond besides.
  Dos::OneLook look(op.machine.dos);
  // This level's two directories, each entry's name put after them in
  // turn; below the DOS limit they are named in their deep form.
  std::string source = DeepForm(tree.source + from), destination = DeepForm(tree.destination + to);
  const std::size_t sourceDir = source.size(), destinationDir = destination.size();
  Walk walk(op.machine.dos);
  FindRecord r;
  DosError e = walk.first(source + "*.*", attr::AnyEntry | attr::NoDotEntries, r);
  if (SearchFailed(e)) {
    tree.whole = false;
    return Unreadable(op, source);
  }
  for (; ok(e); e = walk.next(r)) {
    if (Interrupted(op)) {
      tree.whole = false;
      return;
    }
    if (IsDotEntry(r)) continue;
    source.replace(sourceDir, std::string::npos, r.name.view());
    destination.replace(destinationDir, std::string::npos, r.name.view());
    if ((r.attr & attr::Directory) && !r.link) {
      // A directory that cannot be made is left out with its tree, and
      // counted; the rest of this level is still copied.
      TargetDirectory made;
      if (!MakeTargetDirectory(op, std::string_view(destination).substr(0, destinationDir), source, r.attr,
                               made)) {
        tree.whole = false;
        continue;
      }
      CopyTree(op, tree, from + r.name.str() + "\\",
               to + std::string(FileNamePart(op.doubleByte(), made.path)) + "\\");
      FinishTargetDirectory(op.machine.dos, made, r.attr);
    } else if (r.link || (r.attr & ~CopyMask(op)) == 0) {
      Dos::OneLook look(op.machine.dos);  // the next file's ask looks at the same two directories
      AskNextAhead(op, walk, r, std::string_view(source).substr(0, sourceDir),
                   std::string_view(destination).substr(0, destinationDir));
      tree.whole = CopyOneFile(op, source, destination, &r) && tree.whole;
    }
  }
}

// The files a wildcard source names, each into the destination; true
// when each went whole.
bool CopyMatches(FileOperation& op, const std::string& source, const std::string& destination) {
  std::string full = Expanded(op, source);
  bool intoDirectory = EndsInBackslash(destination, op.doubleByte());
  // The source directory and the destination, each name found put after them in turn.
  std::string from(DirectoryPart(op.doubleByte(), full)), to = destination;
  const std::size_t fromDir = from.size(), toDir = to.size();
  Walk walk(op.machine.dos);
  FindRecord r;
  bool whole = true;
  for (DosError e = walk.first(full, CopyMask(op), r); ok(e); e = walk.next(r)) {
    if (Interrupted(op)) return false;
    from.replace(fromDir, std::string::npos, r.name.view());
    Dos::OneLook look(op.machine.dos);  // the next file's ask looks at the same two directories
    if (intoDirectory) {
      to.replace(toDir, std::string::npos, r.name.view());
      AskNextAhead(op, walk, r, std::string_view(from).substr(0, fromDir),
                   std::string_view(to).substr(0, toDir));
    }
    whole = CopyOneFile(op, from, to, &r) && whole;
  }
  return whole;
}

// A source named without wildcards and found already goes as the search
// of CopyMatches would give it (hidden and system files only when the
// copy mask asks for them), without that search. True when it went whole.
bool CopyFound(FileOperation& op, const std::string& source, const FindRecord& found,
               const std::string& destination) {
  constexpr std::uint8_t kAskedBits = attr::Hidden | attr::System | attr::Directory;
  if ((found.attr & kAskedBits & ~CopyMask(op)) != 0 || Interrupted(op)) return false;
  // The source keeps the name it was given: a walk's name for an entry
  // still reaches it when the entry's own DOS name changed meanwhile (a
  // case twin moved away before it), and names the same host name.
  std::string from = Expanded(op, source);
  bool intoDirectory = EndsInBackslash(destination, op.doubleByte());
  return CopyOneFile(
      op, from, intoDirectory ? destination + std::string(FileNamePart(op.doubleByte(), from)) : destination,
      &found);
}

// As CopyFound onto a destination not there yet (a file path); NotTried,
// with nothing shown or written, when its name is taken.
Transferred CopyFoundToNewFile(FileOperation& op, const std::string& source, const FindRecord& found,
                               const std::string& destination) {
  constexpr std::uint8_t kAskedBits = attr::Hidden | attr::System | attr::Directory;
  if ((found.attr & kAskedBits & ~CopyMask(op)) != 0 || Interrupted(op)) return Transferred::Failed;
  Transferred t = TransferNewFile(op, Expanded(op, source), found, destination);
  if (t != Transferred::NotTried) FileHandled(op, found.link ? 0 : found.size);
  return t;
}

}  // namespace

void AskNextAhead(FileOperation& op, Walk& walk, FindRecord& r, std::string_view sourceDir,
                  std::string_view destinationDir) {
  const FindRecord* next = walk.peek(r);
  if (!next || IsDotEntry(*next) || (next->attr & attr::Directory) || next->link ||
      (next->attr & ~CopyMask(op)) != 0)
    return;
  std::string name = next->name.str();
  CopyNextAhead(op, std::string(sourceDir) + name, *next, std::string(destinationDir) + name);
}

bool MakeTargetDirectory(FileOperation& op, std::string_view destDir, std::string_view source,
                         std::uint8_t attrs, TargetDirectory& target) {
  std::string& made = target.path;
  std::string dir(destDir);
  std::string longName = LongLastComponent(op.machine.dos, op.startup.longNames, source);
  NamedLine(op).text(Msg("Making directory ")).pathNamedAfter(dir, source, dir + longName).report();
  Dos& dos = op.machine.dos;
  // The calls below check the same few directories: the kernel's news of
  // them is read once, and again after each change made here.
  Dos::OneLook look(dos);
  DosText name;
  DosError e = DosError::Ok;
  if (op.startup.longNames) {
    e = dos.makeDirNamed(dir, WithoutBackslash(op.doubleByte(), source), name);
  } else {
    name = std::string(FileNamePart(op.doubleByte(), WithoutBackslash(op.doubleByte(), source)));
    e = dos.makeDir(dir + name);
  }
  made = dir + name;
  std::uint8_t found = 0;
  // An existing directory answers too: only a directory that is there
  // afterwards counts as made.
  bool there = ok(e) || ((e == DosError::FileExists || e == DosError::AccessDenied) &&
                         ok(dos.getAttributes(made, found)) && (found & attr::Directory));
  // A directory that the disk takes for the source's name, made there by
  // a case twin of the source, is another directory: nothing merges into it.
  if (!ok(e) && e != DosError::FileExists &&
      SameNameOnDisk(op, dir, WithoutBackslash(op.doubleByte(), source)))
    return false;
  if (!there) {
    Report(op.screen, Msg("Cannot write to disk"));
    NotDone(op);
    return false;
  }
  target.created = ok(e);
  if (ok(e)) {
    target.sourceKnown = ok(dos.entryState(WithoutBackslash(op.doubleByte(), source), target.source));
    // A directory made just now shows none of these bits but the hidden
    // one of a name with a leading dot (it takes the source's name): one
    // that is to show none of them is left as it is.
    std::uint8_t kept = attrs & kKeptDirAttrs;
    bool dotName = longName.starts_with('.') || FileNamePart(op.doubleByte(), made).starts_with('.');
    if (kept != 0 || dotName) dos.setAttributes(made, kept);
  }
  return true;
}

void FinishTargetDirectory(Dos& dos, const TargetDirectory& made, std::uint8_t attrs) {
  Dos::OneLook look(dos);
  std::string_view path = made.path;
  // Best kept: a file system without permission bits still has the tree.
  if (made.created && made.sourceKnown && ok(dos.giveEntryState(path, made.source))) return;
  std::uint8_t now = 0;
  if (!(attrs & attr::ReadOnly) || !ok(dos.getAttributes(path, now))) return;
  dos.setAttributes(path, std::uint8_t((now & kKeptDirAttrs) | attr::ReadOnly));
}

bool CopyItem(FileOperation& op, std::string source, std::string destination, const FindRecord* known) {
  if (source.find("\\..") != std::string::npos) {
    op.anyFailed = true;
    return false;
  }
  bool sourceIsDir = EndsInBackslash(source, op.doubleByte()), wildcards = HasWildcards(source);
  FindRecord found;
  std::uint8_t sourceAttrs = attr::Directory;
  if (!sourceIsDir && !wildcards) {
    if (known) {
      found = *known;
    } else if (!LookUp(op, source, attr::AnyEntry, found)) {
      Report(op.screen, Msg("Source file or directory doesn't exist."));
      NotDone(op);
      return false;
    }
    sourceAttrs = found.attr;
    if (found.link) {  // a link is copied as the link it is
      // A link of that name there is that link, whatever it points to: the
      // same-name policy takes it, the link goes nowhere into its directory.
      FindRecord there;
      bool intoDir =
          EndsInBackslash(destination, op.doubleByte()) ||
          (LookUp(op, destination, attr::AnyEntry, there) && (there.attr & attr::Directory) && !there.link);
      std::string name(FileNamePart(op.doubleByte(), source));
      return CopyOneFile(
          op, source, intoDir ? WithoutBackslash(op.doubleByte(), destination) + "\\" + name : destination);
    }
    if (found.attr & attr::Directory) {
      source += '\\';
      sourceIsDir = true;
    }
  }
  // A file a move's walk gave goes first to a new file under its own name,
  // without asking what the destination names: a name taken already is
  // refused with nothing shown or written, and then looked at below.
  if (known && !sourceIsDir && !wildcards && !EndsInBackslash(destination, op.doubleByte())) {
    if (Transferred t = CopyFoundToNewFile(op, source, found, destination); t != Transferred::NotTried)
      return t == Transferred::Whole;
  }
  bool same =
      SameText(WithoutBackslash(op.doubleByte(), destination), WithoutBackslash(op.doubleByte(), source));
  bool inside = sourceIsDir && !same &&
                (InsideOrSame(op.doubleByte(), destination, source) ||
                 LeadsIntoSource(op.machine.dos, destination, source));
  if (sourceIsDir && !same &&
      SameFile(op.machine.dos, WithoutBackslash(op.doubleByte(), destination), source))
    same = true;
  if (inside || (same && CopyOption(op) != copy_option::UnderANewName)) return CannotCopy(op);
  if (!EndsInBackslash(destination, op.doubleByte())) {
    FindRecord there;
    if (LookUp(op, destination, attr::AnyEntry, there)) {
      if (there.attr & attr::Directory) {
        destination += '\\';
      } else if (sourceIsDir) {
        return CannotCopy(op);  // a directory onto a file
      }
    } else if (sourceIsDir) {
      TargetDirectory made;
      if (!MakeTargetDirectory(op, DirectoryPart(op.doubleByte(), destination), source, sourceAttrs, made))
        return false;
      TreeCopy tree{source, made.path + "\\"};
      CopyTree(op, tree, "", "");
      FinishTargetDirectory(op.machine.dos, made, sourceAttrs);
      return tree.whole;
    }
  }
  if (sourceIsDir) {
    TreeCopy tree{source, destination};
    CopyTree(op, tree, "", "");
    return tree.whole;
  }
  if (!wildcards) return CopyFound(op, source, found, destination);
  return CopyMatches(op, source, destination);
}

// --- the same-name policy -------------------------------------------------

namespace {

enum class Choice { Copy, Skip, Stop };

bool Skip(FileOperation& op, std::string_view source) {
  NamedLine(op).text(Msg("skip ")).path(source).report();
  return false;
}

// Option 4: a new name, asked again while it names the source itself.
// A directory name hands the file to CopyItem.
Choice AskNewName(FileOperation& op, std::string_view source, std::string& destination) {
  std::string typed = destination;
  for (;;) {
    WriteText(op.screen, Msg("New name : "));
    if (!op.askLine(typed, 79)) {
      ClearMessageArea(op.screen);
      return Choice::Stop;
    }
    std::string full = Expanded(op, typed);
    if (full.empty() || (!EndsInBackslash(typed, op.doubleByte()) &&
                         (SameText(full, Expanded(op, source)) || SameFile(op.machine.dos, full, source))))
      continue;
    if (EndsInBackslash(typed, op.doubleByte()) || FileNamePart(op.doubleByte(), typed).empty()) {
      CopyItem(op, std::string(source), typed);
      return Choice::Skip;
    }
    destination = typed;
    return Choice::Copy;
  }
}

Choice ApplyPolicy(FileOperation& op, std::string_view source, const FindRecord& from,
                   std::string& destination, const FindRecord& to) {
  NamedLine(op).text(Msg("warning : ")).path(destination).text(Msg(" already exist .")).report();
  switch (CopyOption(op)) {
    case copy_option::Overwrite: return Choice::Copy;
    case copy_option::WhenNewer: return from.time > to.time ? Choice::Copy : Choice::Skip;
    case copy_option::Ask:
      NamedLine(op).path(destination).text(Msg(" exists already. Choice overwrite or not ([y]/n)? ")).write();
      if (op.askYesNo()) return Choice::Copy;
      if (!op.aborted) return Choice::Skip;
      ClearMessageArea(op.screen);
      return Choice::Stop;
    case copy_option::UnderANewName: return AskNewName(op, source, destination);
    default: return Choice::Skip;  // Never, and a value out of range
  }
}

// One entry under two paths: the same name in the same directory, however
// each path reaches it. Links are entries here, not what they lead to.
bool SameEntry(FileOperation& op, std::string_view a, std::string_view b) {
  bool doubleByte = op.doubleByte();
  return SameText(FileNamePart(doubleByte, a), FileNamePart(doubleByte, b)) &&
         SameFile(op.machine.dos, DirectoryPart(doubleByte, a), DirectoryPart(doubleByte, b));
}

bool CopyOneFileCounted(FileOperation& op, std::string_view source, std::string_view destination,
                        const FindRecord* found) {
  FindRecord from, to;
  if (found) {
    from = *found;
  } else if (!LookUp(op, source, attr::AnyEntry, from)) {
    Report(op.screen, Msg("Source file or directory doesn't exist."));
    NotDone(op);
    return false;
  }
  // The usual case first: a new file under the source's own name, made
  // without asking whether one is there (the make refuses a taken name).
  if (Transferred t = TransferNewFile(op, source, from, destination); t != Transferred::NotTried)
    return t == Transferred::Whole;
  std::string target(destination);  // the question may give a new name
  bool exists = LookUp(op, target, attr::AnyEntry, to);
  if (exists) {
    // A link onto a link of that name goes by the policy, whatever the
    // one there points to (two links to one file are two entries); a file
    // onto a directory is refused.
    bool linkOntoLink = from.link && to.link;
    bool same = SameText(source, target) ||
                (linkOntoLink ? SameEntry(op, source, target) : SameFile(op.machine.dos, source, target));
    if ((same && CopyOption(op) != copy_option::UnderANewName) ||
        ((to.attr & attr::Directory) && !linkOntoLink))
      return CannotCopy(op);
    Choice c = ApplyPolicy(op, source, from, target, to);
    if (c == Choice::Stop) return false;
    if (c == Choice::Skip) return Skip(op, source);
  }
  // A new name from the question may exist too: it is overwritten.
  if (target != destination) exists = LookUp(op, target, attr::AnyEntry, to);
  return TransferFile(op, source, from, target, exists);
}

}  // namespace

// Whatever became of the file, it counts as done in the whole progress.
bool CopyOneFile(FileOperation& op, std::string_view source, std::string_view destination,
                 const FindRecord* found) {
  bool whole = CopyOneFileCounted(op, source, destination, found);
  FileHandled(op, found ? (found->link ? 0 : found->size) : 0);
  return whole;
}

}  // namespace kd
