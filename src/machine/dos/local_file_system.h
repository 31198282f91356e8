// The local file systems the machine trusts for two things: their time
// stamps come from this machine's clock (the kernel's coarse one, or
// finer), and every change to them passes through this kernel, so that its
// watches tell of it. A network file system changed by another machine
// would do neither.
#pragma once
#include <sys/statfs.h>

namespace kd::dos_detail {

inline bool isLocalFileSystem(const struct statfs& fs) {
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
    case 0x794C7630:  // overlayfs
      return true;
    default: return false;
  }
}

}  // namespace kd::dos_detail
