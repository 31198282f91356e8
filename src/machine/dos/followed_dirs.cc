// The change stamps of the directories the windows show, from the
// kernel's watch of each (the stamp of the directory where there is none).
#include <cerrno>
#include <string>
#include <sys/stat.h>

#include "machine/dos/dos_impl.h"

namespace kd {

namespace {

constexpr std::size_t kFollowedKept = 8;  // two windows and where they were last

std::uint64_t mixed(std::uint64_t a, std::uint64_t b) {
  return (a ^ (b + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2)));
}

// Names only, from the directory's own times.
DosError statStamp(const std::string& host, std::uint64_t& stamp) {
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return dos_detail::errnoToDos(errno, DosError::PathNotFound);
  stamp = mixed(mixed(std::uint64_t(st.st_ino),
                      std::uint64_t(st.st_mtim.tv_sec) * 1000000000ULL + std::uint64_t(st.st_mtim.tv_nsec)),
                std::uint64_t(st.st_ctim.tv_sec) * 1000000000ULL + std::uint64_t(st.st_ctim.tv_nsec));
  return DosError::Ok;
}

}  // namespace

DosError Dos::changeStamp(std::string_view dosDir, std::uint64_t& stamp) {
  Impl& d = *impl_;
  std::string dir(dosDir);
  if (!dir.empty() && dir.back() == '\\') dir += '.';
  std::string host;
  if (DosError e = dosToHost(dir, host); !ok(e)) return e;
  auto it = d.followed.find(host);
  if (it == d.followed.end()) {
    if (d.followed.size() >= kFollowedKept) d.followed.clear();
    it = d.followed.emplace(host, Impl::Followed{}).first;
  }
  Impl::Followed& f = it->second;
  // A path that no longer holds leads elsewhere now: taken anew, and the
  // stamp moves with the generation.
  if (!f.path || !f.path->holds()) {
    f.path = d.watches.follow(host);
    if (f.path) ++f.generation;
  }
  if (!f.path) return statStamp(host, stamp);
  stamp = mixed(f.generation, f.path->changes());
  return DosError::Ok;
}

}  // namespace kd
