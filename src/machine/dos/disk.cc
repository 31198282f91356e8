// Disk figures: 64-bit cluster counts, a cluster being the file system's
// block.
#include <sys/statvfs.h>

#include "machine/dos/dos_impl.h"

namespace kd {

// Turns the host's statvfs figures for a ready drive into DOS clusters and sectors, rounding
// partial clusters down.
DosError Dos::diskFree(std::uint8_t drive, DiskFreeInfo& out) {
  std::uint8_t d = drive == 0 ? impl_->current : std::uint8_t(drive - 1);
  if (DosError e = impl_->driveReady(d); !ok(e)) return e;
  struct statvfs vfs {};
  // When the current directory's host path fails, say because it was removed, the drive's root
  // answers instead.
  if (statvfs(impl_->hostPath(d, impl_->drives[d]->cwd).c_str(), &vfs) != 0 &&
      statvfs(impl_->drives[d]->root.c_str(), &vfs) != 0)
    return DosError::DriveNotReady;
  std::uint64_t block = vfs.f_bsize ? vfs.f_bsize : 4096;
  std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : block;
  // A 4096-byte block becomes 8 sectors of 512; a 1000-byte one is a single sector.
  out.bytesPerSector = (block >= 512 && block % 512 == 0) ? 512 : std::uint32_t(block);
  out.sectorsPerCluster = std::uint32_t(block / out.bytesPerSector);
  // statvfs counts in f_frsize units: 1000 of 1024 bytes make 250 clusters of 4096.
  out.totalClusters = std::uint64_t(vfs.f_blocks) * unit / block;
  out.freeClusters = std::uint64_t(vfs.f_bavail) * unit / block;
  return DosError::Ok;
}

}  // namespace kd
