#include "commands/files/copy_engine.h"

#include "base/path.h"
#include "commands/files/file_ops.h"
#include "commands/files/file_transfer.h"
#include "commands/files/operation_progress.h"
#include "console/console.h"
#include "console/line_input.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/filer.h"
#include "model/paths.h"
#include "model/settings.h"

namespace kd {

namespace {

constexpr std::uint8_t kKeptDirAttrs = attr::Hidden | attr::System | attr::Archive;  // read-only comes last

std::uint16_t CopyMask(Filer& f) { return f.settings.number(num::CopyAttributes); }
int CopyOption(Filer& f) { return f.settings.number(num::CopyOption); }

bool LookUp(Filer& f, std::string_view path, std::uint16_t attrs, FindRecord& out) {
  FindState search;
  return ok(f.machine.dos.findFirst(path, attrs, search, out));
}

void CannotCopy(Filer& f) {
  Report(f.screen, Msg("Can not copy."));
  NotDone(f);
}

bool IsDotEntry(const FindRecord& r) { return r.name == "." || r.name == ".."; }

// A directory whose tree is copied: the source and destination of one
// CopyItem. Each level has its own relative path on each side, since a
// long name made in the destination need not get the source's alias.
struct TreeCopy {
  std::string source, destination;
  bool& copied;
};

void CopyTree(Filer& f, TreeCopy& tree, const std::string& from, const std::string& to) {
  // This level's two directories, each entry's name put after them in
  // turn; below the DOS limit they are named in their deep form.
  std::string source = DeepForm(tree.source + from), destination = DeepForm(tree.destination + to);
  const std::size_t sourceDir = source.size(), destinationDir = destination.size();
  FindState search;
  FindRecord r;
  DosError e = f.machine.dos.findFirst(source + "*.*", attr::AnyEntry, search, r);
  if (SearchFailed(e)) return Unreadable(f, source);
  for (; ok(e); e = f.machine.dos.findNext(search, r)) {
    if (Interrupted(f)) return;
    if (IsDotEntry(r)) continue;
    source.replace(sourceDir, std::string::npos, r.name.view());
    destination.replace(destinationDir, std::string::npos, r.name.view());
    if ((r.attr & attr::Directory) && !r.link) {
      // A directory that cannot be made is left out with its tree, and
      // counted; the rest of this level is still copied.
      TargetDirectory made;
      if (!MakeTargetDirectory(f, std::string_view(destination).substr(0, destinationDir), source, r.attr,
                               made))
        continue;
      CopyTree(f, tree, from + r.name.str() + "\\",
               to + std::string(FileNamePart(f.doubleByte(), made.path)) + "\\");
      FinishTargetDirectory(f, made, r.attr);
    } else if (r.link || (r.attr & ~CopyMask(f)) == 0) {
      CopyOneFile(f, source, destination, tree.copied, &r);
    }
  }
}

// The files a wildcard source names, each into the destination.
void CopyMatches(Filer& f, const std::string& source, const std::string& destination, bool& copied) {
  std::string full = ExpandPath(f.machine.dos, source, f.doubleByte());
  bool intoDirectory = EndsInBackslash(destination, f.doubleByte());
  // The source directory and the destination, each name found put after them in turn.
  std::string from(DirectoryPart(f.doubleByte(), full)), to = destination;
  const std::size_t fromDir = from.size(), toDir = to.size();
  FindState search;
  FindRecord r;
  for (DosError e = f.machine.dos.findFirst(full, CopyMask(f), search, r); ok(e);
       e = f.machine.dos.findNext(search, r)) {
    if (Interrupted(f)) return;
    from.replace(fromDir, std::string::npos, r.name.view());
    if (intoDirectory) to.replace(toDir, std::string::npos, r.name.view());
    CopyOneFile(f, from, to, copied, &r);
  }
}

// A source named without wildcards and found already goes as the search
// of CopyMatches would give it (hidden and system files only when the
// copy mask asks for them), without that search.
void CopyFound(Filer& f, const std::string& source, const FindRecord& found, const std::string& destination,
               bool& copied) {
  constexpr std::uint8_t kAskedBits = attr::Hidden | attr::System | attr::Directory;
  if ((found.attr & kAskedBits & ~CopyMask(f)) != 0 || Interrupted(f)) return;
  // The source keeps the name it was given: a walk's name for an entry
  // still reaches it when the entry's own DOS name changed meanwhile (a
  // case twin moved away before it), and names the same host name.
  std::string from = ExpandPath(f.machine.dos, source, f.doubleByte());
  bool intoDirectory = EndsInBackslash(destination, f.doubleByte());
  CopyOneFile(f, from,
              intoDirectory ? destination + std::string(FileNamePart(f.doubleByte(), from)) : destination,
              copied, &found);
}

}  // namespace

bool MakeTargetDirectory(Filer& f, std::string_view destDir, std::string_view source, std::uint8_t attrs,
                         TargetDirectory& target) {
  std::string& made = target.path;
  std::string dir(destDir);
  NamedLine(f)
      .text(Msg("Making directory "))
      .pathNamedAfter(dir, source, dir + LongLastComponent(f.machine.dos, f.startup.longNames, source))
      .report();
  Dos& dos = f.machine.dos;
  DosText name;
  DosError e = DosError::Ok;
  if (f.startup.longNames) {
    e = dos.makeDirNamed(dir, WithoutBackslash(f.doubleByte(), source), name);
  } else {
    name = std::string(FileNamePart(f.doubleByte(), WithoutBackslash(f.doubleByte(), source)));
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
  if (!ok(e) && e != DosError::FileExists && SameNameOnDisk(f, dir, WithoutBackslash(f.doubleByte(), source)))
    return false;
  if (!there) {
    Report(f.screen, Msg("Cannot write to disk"));
    NotDone(f);
    return false;
  }
  target.created = ok(e);
  if (ok(e)) {
    target.sourceKnown = ok(dos.entryState(WithoutBackslash(f.doubleByte(), source), target.source));
    dos.setAttributes(made, std::uint8_t(attrs & kKeptDirAttrs));
  }
  return true;
}

void FinishTargetDirectory(Filer& f, const TargetDirectory& made, std::uint8_t attrs) {
  std::string_view path = made.path;
  // Best kept: a file system without permission bits still has the tree.
  if (made.created && made.sourceKnown && ok(f.machine.dos.giveEntryState(path, made.source))) return;
  std::uint8_t now = 0;
  if (!(attrs & attr::ReadOnly) || !ok(f.machine.dos.getAttributes(path, now))) return;
  f.machine.dos.setAttributes(path, std::uint8_t((now & kKeptDirAttrs) | attr::ReadOnly));
}

void CopyItem(Filer& f, std::string source, std::string destination, bool& copied) {
  if (source.find("\\..") != std::string::npos) {
    f.operationFailed = true;
    return;
  }
  bool sourceIsDir = EndsInBackslash(source, f.doubleByte()), wildcards = HasWildcards(source);
  FindRecord found;
  std::uint8_t sourceAttrs = attr::Directory;
  if (!sourceIsDir && !wildcards) {
    if (!LookUp(f, source, attr::AnyEntry, found)) {
      Report(f.screen, Msg("Source file or directory doesn't exist."));
      NotDone(f);
      return;
    }
    sourceAttrs = found.attr;
    if (found.link) {  // a link is copied as the link it is
      FindRecord there;
      bool intoDir = EndsInBackslash(destination, f.doubleByte()) ||
                     (LookUp(f, destination, attr::AnyEntry, there) && (there.attr & attr::Directory));
      std::string name(FileNamePart(f.doubleByte(), source));
      CopyOneFile(f, source,
                  intoDir ? WithoutBackslash(f.doubleByte(), destination) + "\\" + name : destination,
                  copied);
      return;
    }
    if (found.attr & attr::Directory) {
      source += '\\';
      sourceIsDir = true;
    }
  }
  bool same =
      SameText(WithoutBackslash(f.doubleByte(), destination), WithoutBackslash(f.doubleByte(), source));
  bool inside = sourceIsDir && !same &&
                (InsideOrSame(f.doubleByte(), destination, source) ||
                 LeadsIntoSource(f.machine.dos, destination, source));
  if (sourceIsDir && !same && SameFile(f.machine.dos, WithoutBackslash(f.doubleByte(), destination), source))
    same = true;
  if (inside || (same && CopyOption(f) != copy_option::UnderANewName)) return CannotCopy(f);
  if (!EndsInBackslash(destination, f.doubleByte())) {
    FindRecord there;
    if (LookUp(f, destination, attr::AnyEntry, there)) {
      if (there.attr & attr::Directory) {
        destination += '\\';
      } else if (sourceIsDir) {
        return CannotCopy(f);  // a directory onto a file
      }
    } else if (sourceIsDir) {
      TargetDirectory made;
      if (!MakeTargetDirectory(f, DirectoryPart(f.doubleByte(), destination), source, sourceAttrs, made))
        return;
      TreeCopy tree{source, made.path + "\\", copied};
      CopyTree(f, tree, "", "");
      FinishTargetDirectory(f, made, sourceAttrs);
      return;
    }
  }
  if (sourceIsDir) {
    TreeCopy tree{source, destination, copied};
    return CopyTree(f, tree, "", "");
  }
  if (!wildcards) return CopyFound(f, source, found, destination, copied);
  CopyMatches(f, source, destination, copied);
}

// --- the same-name policy -------------------------------------------------

namespace {

enum class Choice { Copy, Skip, Stop };

void Skip(Filer& f, std::string_view source, bool& copied) {
  NamedLine(f).text(Msg("skip ")).path(source).report();
  copied = false;
}

// Option 4: a new name, asked again while it names the source itself.
// A directory name hands the file to CopyItem.
Choice AskNewName(Filer& f, std::string_view source, std::string& destination, bool& copied) {
  std::string typed = destination;
  for (;;) {
    WriteText(f.screen, Msg("New name : "));
    f.abortFlag = !LineInput(f.screens(), f.state(), typed, 79);
    if (f.abortFlag) {
      ClearMessageArea(f.screen);
      return Choice::Stop;
    }
    std::string full = ExpandPath(f.machine.dos, typed, f.doubleByte());
    if (full.empty() || (!EndsInBackslash(typed, f.doubleByte()) &&
                         (SameText(full, ExpandPath(f.machine.dos, source, f.doubleByte())) ||
                          SameFile(f.machine.dos, full, source))))
      continue;
    if (EndsInBackslash(typed, f.doubleByte()) || FileNamePart(f.doubleByte(), typed).empty()) {
      CopyItem(f, std::string(source), typed, copied);
      return Choice::Skip;
    }
    destination = typed;
    return Choice::Copy;
  }
}

Choice ApplyPolicy(Filer& f, std::string_view source, const FindRecord& from, std::string& destination,
                   const FindRecord& to, bool& copied) {
  NamedLine(f).text(Msg("warning : ")).path(destination).text(Msg(" already exist .")).report();
  switch (CopyOption(f)) {
    case copy_option::Overwrite: return Choice::Copy;
    case copy_option::WhenNewer: return from.time > to.time ? Choice::Copy : Choice::Skip;
    case copy_option::Ask: {
      NamedLine(f).path(destination).text(Msg(" exists already. Choice overwrite or not ([y]/n)? ")).write();
      Answer answer = AskYesNo(f.screen);
      f.abortFlag = answer == Answer::Esc;
      if (answer == Answer::Yes) return Choice::Copy;
      if (!f.abortFlag) return Choice::Skip;
      ClearMessageArea(f.screen);
      return Choice::Stop;
    }
    case copy_option::UnderANewName: return AskNewName(f, source, destination, copied);
    default: return Choice::Skip;  // Never, and a value out of range
  }
}

}  // namespace

namespace {

void CopyOneFileCounted(Filer& f, std::string_view source, std::string_view destination, bool& copied,
                        const FindRecord* found);

}  // namespace

// Whatever became of the file, it counts as done in the whole progress.
void CopyOneFile(Filer& f, std::string_view source, std::string_view destination, bool& copied,
                 const FindRecord* found) {
  CopyOneFileCounted(f, source, destination, copied, found);
  FileHandled(f, found ? (found->link ? 0 : found->size) : 0);
}

namespace {

void CopyOneFileCounted(Filer& f, std::string_view source, std::string_view destination, bool& copied,
                        const FindRecord* found) {
  f.operationFailed = false;
  copied = true;
  FindRecord from, to;
  if (found) {
    from = *found;
  } else if (!LookUp(f, source, attr::AnyEntry, from)) {
    Report(f.screen, Msg("Source file or directory doesn't exist."));
    NotDone(f);
    return;
  }
  // The usual case first: a new file under the source's own name, made
  // without asking whether one is there (the make refuses a taken name).
  if (TransferNewFile(f, source, from, destination)) return;
  std::string target(destination);  // the question may give a new name
  bool exists = LookUp(f, target, attr::AnyEntry, to);
  if (exists) {
    bool same = SameFile(f.machine.dos, source, target) || SameText(source, target);
    if ((same && CopyOption(f) != copy_option::UnderANewName) || (to.attr & attr::Directory))
      return CannotCopy(f);
    Choice c = ApplyPolicy(f, source, from, target, to, copied);
    if (c == Choice::Stop) return;
    if (c == Choice::Skip) return Skip(f, source, copied);
  }
  // A new name from the question may exist too: it is overwritten.
  if (target != destination) exists = LookUp(f, target, attr::AnyEntry, to);
  TransferFile(f, source, from, target, exists);
}

}  // namespace

}  // namespace kd
