#include "machine/ems/ems.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "base/unique_fd.h"
#include "machine/environment_number.h"

namespace kd {

namespace {

constexpr int kPhysicalPages = 4;
constexpr unsigned kMaxPages = 2048;  // 32 MiB, what a LIM 4.0 manager addresses
constexpr std::uint16_t kMaxHandles = 255;
constexpr std::uint16_t kUnmap = 0xFFFF;

struct Handle {
  bool used = false;
  std::vector<std::uint32_t> pages;  // logical page -> page in the backing file
  std::array<char, 8> name{};
};

}  // namespace

unsigned emsPagesFromEnvironment(std::string* error) {
  const char* v = std::getenv("ZORVA_EMS");
  if (!v || !*v) return 0;
  unsigned long n = 0;
  std::string problem;
  if (!wholeNumberFromEnvironment("ZORVA_EMS", v, 0, kMaxPages, n, problem) && error) *error += problem;
  return static_cast<unsigned>(n);
}

// The pages live in a memfd; mapping a logical page maps its 16 KiB of the
// file over one physical page of the frame (MAP_FIXED | MAP_SHARED), so a
// page mapped out is really gone from the frame and comes back with its
// bytes. An empty physical page is fresh anonymous memory: it reads zero and
// keeps nothing written to it past the next map call.
struct Ems::Impl {
  Memory& memory;
  unique_fd fd;
  unsigned total = 0;
  std::vector<std::uint32_t> freePages;
  std::vector<Handle> handles = std::vector<Handle>(kMaxHandles);
  std::array<std::int64_t, kPhysicalPages> shown{-1, -1, -1, -1};  // backing page in each, -1 none

  Impl(Memory& m, unsigned pages) : memory(m) {
    pages = std::min(pages, kMaxPages);
    if (pages == 0) return;
    fd.reset(memfd_create("kd-ems", MFD_CLOEXEC));
    if (!fd) return;
    if (ftruncate(fd.get(), off_t(pages) * kPageBytes) != 0) {
      fd.reset();
      return;
    }
    total = pages;
    for (unsigned p = pages; p-- > 0;) freePages.push_back(p);
  }

  ~Impl() {
    if (!fd) return;
    for (int p = 0; p < kPhysicalPages; ++p) clearFrame(p);
  }

  std::uint8_t* frame(int physical) {
    return memory.at(Memory::kFrameSegment) + std::size_t(physical) * kPageBytes;
  }

  bool clearFrame(int physical) {
    shown[physical] = -1;
    return mmap(frame(physical), kPageBytes, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS,
                -1, 0) != MAP_FAILED;
  }

  bool mapFrame(int physical, std::uint32_t page) {
    shown[physical] = page;
    return mmap(frame(physical), kPageBytes, PROT_READ | PROT_WRITE, MAP_FIXED | MAP_SHARED, fd.get(),
                off_t(page) * kPageBytes) != MAP_FAILED;
  }

  Handle* find(std::uint16_t h) {
    if (h >= handles.size() || !handles[h].used) return nullptr;
    return &handles[h];
  }

  // Released pages come back empty to the next owner.
  void wipe(std::uint32_t page) {
    if (fallocate(fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(page) * kPageBytes,
                  kPageBytes) == 0)
      return;
    std::vector<char> zero(kPageBytes);
    (void)!pwrite(fd.get(), zero.data(), zero.size(), off_t(page) * kPageBytes);
  }
};

Ems::Ems(Memory& memory, unsigned pages) : impl_(std::make_unique<Impl>(memory, pages)) {}
Ems::~Ems() = default;

bool Ems::present() const { return bool(impl_->fd); }

std::uint8_t Ems::pageFrame(std::uint16_t& segment) const {
  if (!present()) return ems_status::Internal;
  segment = Memory::kFrameSegment;
  return ems_status::Ok;
}

std::uint8_t Ems::pageCounts(std::uint16_t& free, std::uint16_t& total) const {
  if (!present()) return ems_status::Internal;
  free = static_cast<std::uint16_t>(impl_->freePages.size());
  total = static_cast<std::uint16_t>(impl_->total);
  return ems_status::Ok;
}

// Handle 0 belongs to the operating system; programs get 1 and up.
std::uint8_t Ems::allocate(std::uint16_t pages, std::uint16_t& handle) {
  if (!present()) return ems_status::Internal;
  if (pages == 0) return ems_status::ZeroPages;
  if (pages > impl_->total) return ems_status::NotEnoughPages;
  if (pages > impl_->freePages.size()) return ems_status::NoFreePages;
  auto slot =
      std::find_if(impl_->handles.begin() + 1, impl_->handles.end(), [](const Handle& h) { return !h.used; });
  if (slot == impl_->handles.end()) return ems_status::NoHandles;
  *slot = Handle{};
  slot->used = true;
  for (std::uint16_t i = 0; i < pages; ++i) {
    slot->pages.push_back(impl_->freePages.back());
    impl_->freePages.pop_back();
  }
  handle = static_cast<std::uint16_t>(slot - impl_->handles.begin());
  return ems_status::Ok;
}

// A page still in the frame leaves it with its handle.
std::uint8_t Ems::release(std::uint16_t handle) {
  if (!present()) return ems_status::Internal;
  Handle* h = impl_->find(handle);
  if (!h || handle == 0) return ems_status::InvalidHandle;
  for (std::uint32_t page : h->pages) {
    for (int p = 0; p < kPhysicalPages; ++p)
      if (impl_->shown[p] == page) impl_->clearFrame(p);
    impl_->wipe(page);
    impl_->freePages.push_back(page);
  }
  *h = Handle{};
  return ems_status::Ok;
}

// The whole table is checked before anything is mapped, so a bad pair
// leaves the frame as it was.
std::uint8_t Ems::mapMultiple(std::uint16_t handle, const EmsMapPair* pairs, int count) {
  if (!present()) return ems_status::Internal;
  Handle* h = impl_->find(handle);
  if (!h) return ems_status::InvalidHandle;
  for (int i = 0; i < count; ++i) {
    std::uint16_t delta = pairs[i].segment - Memory::kFrameSegment;
    if (pairs[i].segment < Memory::kFrameSegment || delta % 0x400 || delta / 0x400 >= kPhysicalPages)
      return ems_status::PhysicalPageRange;
    if (pairs[i].logical != kUnmap && pairs[i].logical >= h->pages.size())
      return ems_status::LogicalPageRange;
  }
  for (int i = 0; i < count; ++i) {
    int physical = (pairs[i].segment - Memory::kFrameSegment) / 0x400;
    bool done = pairs[i].logical == kUnmap ? impl_->clearFrame(physical)
                                           : impl_->mapFrame(physical, h->pages[pairs[i].logical]);
    if (!done) return ems_status::Internal;
  }
  return ems_status::Ok;
}

// Names are 8 bytes compared whole; an all-zero name is "no name" and never
// counts as a duplicate.
std::uint8_t Ems::setName(std::uint16_t handle, const char name[8]) {
  if (!present()) return ems_status::Internal;
  Handle* h = impl_->find(handle);
  if (!h) return ems_status::InvalidHandle;
  std::array<char, 8> wanted;
  std::memcpy(wanted.data(), name, 8);
  bool unnamed = std::all_of(wanted.begin(), wanted.end(), [](char c) { return c == 0; });
  for (const Handle& other : impl_->handles)
    if (!unnamed && &other != h && other.used && other.name == wanted) return ems_status::DuplicateName;
  h->name = wanted;
  return ems_status::Ok;
}

std::uint8_t Ems::handleName(std::uint16_t handle, char name[8]) const {
  if (!present()) return ems_status::Internal;
  Handle* h = impl_->find(handle);
  if (!h) return ems_status::InvalidHandle;
  std::memcpy(name, h->name.data(), 8);
  return ems_status::Ok;
}

}  // namespace kd
