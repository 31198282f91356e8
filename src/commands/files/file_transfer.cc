#include "commands/files/file_transfer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "commands/files/copy_progress.h"
#include "commands/files/file_operation.h"
#include "commands/files/file_ops.h"
#include "commands/files/operation_progress.h"
#include "console/console.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "messages/messages.h"
#include "model/dos_memory.h"
#include "model/ems_frame.h"
#include "model/filer.h"
#include "model/listing_storage.h"
#include "model/settings.h"

namespace kd {

namespace {

constexpr std::uint32_t kSmallestBuffer = 512;
// The host's in-kernel copy moves this many buffers' worth between two
// abort checks; a block read through the buffer is one buffer.
constexpr std::size_t kBuffersPerKernelBlock = 32;
constexpr std::uint8_t kFileAttrs = attr::AnyFile;

// The copy buffer, taken last-fit from the arena for one file.
class CopyBuffer {
 public:
  CopyBuffer(FileOperation& op, std::uint32_t bytes) : op_(op), bytes_(std::max(bytes, kSmallestBuffer)) {
    Dos& dos = op.machine.dos;
    std::uint8_t saved = dos.allocationStrategy();
    dos.setAllocationStrategy(strategy::LastFit);
    bool got = DosAlloc(op.machine.dos, op.storage, block_, bytes_);
    dos.setAllocationStrategy(saved);
    if (!got) throw FilerExit{exit_code::NoMemory};
  }
  ~CopyBuffer() { DosFree(op_.machine.dos, op_.storage, block_); }
  CopyBuffer(const CopyBuffer&) = delete;
  CopyBuffer& operator=(const CopyBuffer&) = delete;
  void* data() { return op_.machine.memory.at(block_); }
  std::size_t size() const { return bytes_; }

 private:
  FileOperation& op_;
  std::uint32_t bytes_;
  FarPtr block_;
};

// The block the copy asks the kernel to move at once.
std::size_t KernelBlock(const FileOperation& op) {
  return std::max<std::size_t>(op.settings.number(num::CopyBufferSize), kSmallestBuffer) *
         kBuffersPerKernelBlock;
}

class Handle {
 public:
  explicit Handle(Dos& dos) : dos_(dos) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  std::uint16_t& id() { return id_; }
  void taken() { open_ = true; }
  bool open() const { return open_; }
  bool close() {
    if (!open_) return true;
    open_ = false;
    return ok(dos_.close(id_));
  }
  // The open file goes to another handle, which closes it.
  void handTo(Handle& other) {
    other.id_ = id_;
    other.open_ = std::exchange(open_, false);
  }

 private:
  Dos& dos_;
  std::uint16_t id_ = 0;
  bool open_ = false;
};

enum class Outcome { Done, Failed, Interrupted };

// The work file of a regular file: created new, never over another file
// but a work file a filer left when it ended before its copy was done.
// work is its name in dir; it is marked as the filer's own.
bool CreateWork(Dos& dos, std::string_view dir, Handle& out, std::string& work) {
  for (int i = 0; i < kWorkFileAttempts; ++i) {
    work = WorkFileName(i);
    std::string path = std::string(dir) + work;
    DosError e = dos.createNew(path, 0, out.id());
    if (e == DosError::FileExists && dos.isStaleWorkFile(path)) {
      dos.setAttributes(path, 0);
      dos.remove(path);
      e = dos.createNew(path, 0, out.id());
    }
    if (ok(e)) {
      out.taken();
      dos.markWorkFile(out.id());
      return true;
    }
    if (e != DosError::FileExists) break;
  }
  work.clear();
  return false;
}

bool LinkWork(Dos& dos, std::string_view source, std::string_view dir, std::string& work) {
  for (int i = 0; i < kWorkFileAttempts; ++i) {
    work = WorkFileName(i);
    DosError e = dos.copyLink(source, std::string(dir) + work);
    if (ok(e)) return true;
    if (e != DosError::FileExists) break;
  }
  work.clear();
  return false;
}

Outcome CopyBlocks(FileOperation& op, Handle& in, Handle& out, std::int64_t total, CopyProgress& progress) {
  CopyBuffer buffer(op, op.settings.number(num::CopyBufferSize));
  std::size_t kernelBlock = KernelBlock(op);
  std::int64_t done = 0;
  for (;;) {
    std::size_t moved = 0;
    if (!ok(op.machine.dos.copyBlock(in.id(), out.id(), buffer.data(), buffer.size(), kernelBlock, moved)))
      return Outcome::Failed;
    if (moved == 0) return Outcome::Done;
    done += std::int64_t(moved);
    // A file whose data is all there is finished: the keys stop the copy
    // before the next file, not a copy of nothing more to write.
    if (done < total && CtrlAltHeld(op.screen)) return Outcome::Interrupted;
    progress.update(done, total);
    FileBytesMoved(op, done);
  }
}

// Work files a filer left in dir when it was killed mid-copy, removed: a
// copy into a directory never leaves them to pile up.
void RemoveStaleWork(Dos& dos, std::string_view dir) {
  std::uint8_t attrs = 0;
  for (int i = 0; i < kWorkFileAttempts; ++i) {
    std::string path = std::string(dir) + WorkFileName(i);
    if (!ok(dos.getAttributes(path, attrs))) return;
    if (dos.isStaleWorkFile(path)) {
      dos.setAttributes(path, 0);
      dos.remove(path);
    }
  }
}

// A new file without a name goes into dir: the work files a filer killed
// there left are looked for once.
void UnnamedInto(FileOperation& op, std::string_view dir) {
  if (op.workCleared == dir) return;
  RemoveStaleWork(op.machine.dos, dir);
  op.workCleared = dir;
}

// The destination made for the open source: a new file without a name in
// dir where unnamedFirst asks for one and the host has them (unnamed),
// else the work file beside the destination (made is its name).
DosError OpenDestination(FileOperation& op, std::string_view dir, Handle& in, Handle& out, std::string& made,
                         bool unnamedFirst, bool& unnamed) {
  Dos& dos = op.machine.dos;
  unnamed = unnamedFirst && ok(dos.createUnnamed(dir, in.id(), out.id()));
  if (unnamed) {
    out.taken();
    UnnamedInto(op, dir);
    return DosError::Ok;
  }
  return CreateWork(dos, dir, out, made) ? DosError::Ok : DosError::AccessDenied;
}

// The unnamed destination takes the source's host name in dir, by the
// open source where it can.
bool NameAfterSource(Dos& dos, Handle& out, std::string_view dir, Handle& in, std::string_view source) {
  DosError e = dos.nameUnnamed(out.id(), dir, in.id());
  if (e == DosError::InvalidHandle) e = dos.nameUnnamed(out.id(), dir, source);
  return ok(e);
}

// unnamed: the destination is named once it is complete, after the
// source (whose host name it takes in dir); else it is a work file.
Outcome CopyOpened(FileOperation& op, Handle& in, Handle& out, const FindRecord& found,
                   CopyProgress& progress, std::string_view dir, std::string_view source, bool unnamed) {
  Dos& dos = op.machine.dos;
  // The source's mode before its first byte, so the data is never more
  // open than there; best kept, as a file system without modes refuses.
  dos.copyFileMode(in.id(), out.id());
  Outcome o = CopyBlocks(op, in, out, found.size, progress);
  if (o != Outcome::Done) return o;
  if (!ok(dos.copyFileTimes(in.id(), out.id()))) return Outcome::Failed;
  // Best kept: a file system without stored attributes still gets the data.
  dos.setHandleAttributes(out.id(), std::uint8_t(found.attr & kFileAttrs));
  if (unnamed && !NameAfterSource(dos, out, dir, in, source)) return Outcome::Failed;
  bool closed = out.close();
  return closed && in.close() ? Outcome::Done : Outcome::Failed;
}

// The work file takes the destination's place. Where the names agree the
// destination gets the source's own host name (the destination's path
// holds the source's alias).
bool PutInPlace(FileOperation& op, std::string_view work, std::string_view source,
                std::string_view destination, bool exists) {
  Dos& dos = op.machine.dos;
  if (op.startup.longNames &&
      SameText(FileNamePart(op.doubleByte(), source), FileNamePart(op.doubleByte(), destination)))
    return ok(dos.renameNamed(work, DirectoryPart(op.doubleByte(), destination), source, exists));
  return ok(exists ? dos.longReplace(work, destination) : dos.longRename(work, destination));
}

void RemoveWork(FileOperation& op, std::string_view dir, std::string_view name) {
  if (name.empty()) return;
  std::string work = std::string(dir) + std::string(name);
  op.machine.dos.setAttributes(work, 0);
  op.machine.dos.remove(work);
}

// The work file of one transfer: removed unless it took the destination's
// place, however the transfer ends (a failure, or the filer ending under
// it); declared before the destination's handle, so that is closed first.
class WorkFile {
 public:
  WorkFile(FileOperation& op, std::string_view dir) : op_(op), dir_(dir) {}
  ~WorkFile() {
    RemoveWork(op_, dir_, name);
    op_.machine.dos.workFileEnded();
  }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;
  void placed() { name.clear(); }
  std::string name;  // in dir; empty while there is none

 private:
  FileOperation& op_;
  std::string_view dir_;
};

}  // namespace

std::string WorkFileName(int attempt) {
  if (attempt == 0) return "!zorva!.bin";
  char name[16];
  std::snprintf(name, sizeof name, attempt < 10 ? "!zorva!%d.bin" : "!zorv%02d.bin", attempt);
  return name;
}

namespace {

// "copy " and the display form of the two paths with the arrow between
// them and the dots after them (which no display form changes), put
// together in one string and written in one go.
void WriteCopyLine(FileOperation& op, std::string_view source, std::string_view destination) {
  std::string_view copy = tr("copy "), arrow = " ---> ", dots = " ....";
  if (HostNamesShown(op.settings, op.startup.longNames)) {
    NamedLine line(op);
    line.text(copy).path(source).text(arrow);
    if (SameText(FileNamePart(op.doubleByte(), source), FileNamePart(op.doubleByte(), destination)))
      line.pathNamedAfter(DirectoryPart(op.doubleByte(), destination), source, destination);
    else
      line.path(destination);
    line.text(dots).write();
    return;
  }
  std::string line;
  line.reserve(copy.size() + source.size() + arrow.size() + destination.size() + dots.size());
  line += copy;
  AppendDisplayForm(op.screen, op.startup.longNames, line, source);
  line += arrow;
  AppendDisplayForm(op.screen, op.startup.longNames, line, destination);
  line += dots;
  WriteText(op.screen, line);
}

// A new destination can take the source's own host name.
bool UnderOwnName(FileOperation& op, std::string_view source, const FindRecord& found,
                  std::string_view destination) {
  return !found.link && op.startup.longNames &&
         SameText(FileNamePart(op.doubleByte(), source), FileNamePart(op.doubleByte(), destination));
}

// onlyIfNew: the destination takes the source's own host name, and a
// name taken already gives false with nothing shown or written. Every
// file is written as the work file beside the destination, which takes
// the destination's name only when it is complete.
Transferred Transfer(FileOperation& op, std::string_view source, const FindRecord& found,
                     std::string_view destination, bool destinationExists, bool onlyIfNew) {
  Dos& dos = op.machine.dos;
  Dos::OneLook look(dos);
  std::string_view dir = DirectoryPart(op.doubleByte(), destination);
  Handle in(dos);
  Handle madeAhead(dos);  // the new file, when its copy was made ahead
  DosError opened = DosError::Ok;
  if (!found.link && onlyIfNew && dos.takeAhead(source, dir, in.id(), madeAhead.id())) {
    in.taken();
    madeAhead.taken();
  } else if (!found.link) {
    opened = dos.open(source, open_mode::Read, in.id());
    if (ok(opened)) in.taken();
  }
  if (onlyIfNew) {
    DosText taken;
    // Asked after the open source, whose name is not looked up again.
    DosError there = in.open() ? dos.namedIn(dir, in.id(), taken) : DosError::InvalidHandle;
    if (there == DosError::InvalidHandle) there = dos.namedIn(dir, source, taken);
    if (there != DosError::FileNotFound) return Transferred::NotTried;
  }
  WorkFile work(op, dir);
  Handle out(dos);
  // A new file is written without a name and named once complete, where
  // the host can: an end of the filer at any moment then leaves nothing.
  bool unnamed = false;
  if (madeAhead.open()) {
    madeAhead.handTo(out);
    unnamed = true;
    UnnamedInto(op, dir);
  } else if (ok(opened) && !found.link) {
    opened = OpenDestination(op, dir, in, out, work.name, onlyIfNew, unnamed);
  }
  WriteCopyLine(op, source, destination);
  CopyProgress progress(op.screen, dos);
  Outcome o = Outcome::Failed;
  if (found.link) {
    o = LinkWork(dos, source, dir, work.name) ? Outcome::Done : Outcome::Failed;
  } else if (ok(opened)) {
    o = CopyOpened(op, in, out, found, progress, dir, source, unnamed);
  }
  progress.finish();
  WriteLine(op.screen);
  if (o == Outcome::Done &&
      (unnamed || PutInPlace(op, std::string(dir) + work.name, source, destination, destinationExists))) {
    work.placed();
    return Transferred::Whole;
  }
  out.close();
  in.close();
  if (o != Outcome::Interrupted && !SameNameOnDisk(op, dir, source)) {
    Report(op.screen, Msg("Cannot write to disk"));
    NotDone(op);
  }
  return Transferred::Failed;
}

}  // namespace

void CopyNextAhead(FileOperation& op, std::string_view source, const FindRecord& found,
                   std::string_view destination) {
  if (found.attr & attr::Directory || !UnderOwnName(op, source, found, destination)) return;
  op.machine.dos.copyAhead(source, DirectoryPart(op.doubleByte(), destination), KernelBlock(op));
}

bool TransferFile(FileOperation& op, std::string_view source, const FindRecord& found,
                  std::string_view destination, bool destinationExists) {
  return Transfer(op, source, found, destination, destinationExists, false) == Transferred::Whole;
}

Transferred TransferNewFile(FileOperation& op, std::string_view source, const FindRecord& found,
                            std::string_view destination) {
  if (!UnderOwnName(op, source, found, destination)) return Transferred::NotTried;
  return Transfer(op, source, found, destination, false, true);
}

}  // namespace kd
