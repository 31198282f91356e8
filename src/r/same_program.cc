/*
 * Compares the GNU build id of the running program, taken from its own loaded image, with the one
 * in a file, reached through that file's program headers. Both sides pass their PT_NOTE segments
 * to the same note parser, and the first build id found decides. A missing id or a failed read
 * counts as a different build.
 */
#include "r/same_program.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <string_view>
#include <unistd.h>

#include "base/unique_fd.h"

extern "C" const ElfW(Ehdr) __ehdr_start;  // the linker's: this program's ELF header, loaded

namespace kd {
namespace {

constexpr std::size_t kNotesRead = 256;  // the build id note comes first or near it

// The descriptor of the GNU build id note among notes, empty when none.
std::string_view buildIdIn(const char* notes, std::size_t size) {
  std::size_t at = 0;
  while (at + sizeof(ElfW(Nhdr)) <= size) {
    ElfW(Nhdr) n;
    std::memcpy(&n, notes + at, sizeof n);
    std::size_t name = at + sizeof n;
    // Name and descriptor are each padded to 4 bytes: with a 12-byte header, a 4-byte name and a
    // 20-byte id, the next note starts 36 bytes on.
    std::size_t desc = name + ((n.n_namesz + 3) & ~3u);
    std::size_t next = desc + ((n.n_descsz + 3) & ~3u);
    // A note that runs past the end of the buffer ends the search.
    if (next > size) break;
    if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 && std::memcmp(notes + name, "GNU", 4) == 0)
      return {notes + desc, n.n_descsz};
    at = next;
  }
  return {};
}

std::string_view myBuildId() {
  const char* base = reinterpret_cast<const char*>(&__ehdr_start);
  const auto* ph = reinterpret_cast<const ElfW(Phdr)*>(base + __ehdr_start.e_phoff);
  // The loaded image's addresses are its virtual ones less the first load's.
  ElfW(Addr) bias = 0;
  for (int i = 0; i < __ehdr_start.e_phnum; ++i)
    if (ph[i].p_type == PT_LOAD) {
      // With a first load at address 0x400000 and offset 0, a note at 0x400388 is found 0x388
      // bytes past the ELF header.
      bias = ph[i].p_vaddr - ph[i].p_offset;
      break;
    }
  for (int i = 0; i < __ehdr_start.e_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    std::string_view id = buildIdIn(base + (ph[i].p_vaddr - bias), ph[i].p_filesz);
    if (!id.empty()) return id;
  }
  return {};
}

}  // namespace

bool sameBuildAsMe(const std::string& path) {
  std::string_view mine = myBuildId();
  if (mine.empty()) return false;
  unique_fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  ElfW(Ehdr) eh;
  // The limit of 64 headers keeps the next read within ph.
  if (pread(fd.get(), &eh, sizeof eh, 0) != ssize_t(sizeof eh) ||
      std::memcmp(eh.e_ident, __ehdr_start.e_ident, EI_NIDENT) != 0 || eh.e_phnum != __ehdr_start.e_phnum ||
      eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum > 64)
    return false;
  ElfW(Phdr) ph[64];
  std::size_t phBytes = sizeof(ElfW(Phdr)) * eh.e_phnum;
  if (pread(fd.get(), ph, phBytes, off_t(eh.e_phoff)) != ssize_t(phBytes)) return false;
  for (int i = 0; i < eh.e_phnum; ++i) {
    if (ph[i].p_type != PT_NOTE) continue;
    char notes[kNotesRead];
    std::size_t size = std::min<std::size_t>(ph[i].p_filesz, sizeof notes);
    if (pread(fd.get(), notes, size, off_t(ph[i].p_offset)) != ssize_t(size)) return false;
    std::string_view id = buildIdIn(notes, size);
    if (!id.empty()) return id == mine;
  }
  return false;
}

}  // namespace kd
