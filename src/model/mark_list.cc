#include "model/mark_list.h"

#include <cstring>

#include "model/dos_memory.h"
#include "model/filer.h"

namespace kd {

// // Each node is an 18-byte DOS block in conventional memory: the far pointer
// to the next node (offset, then segment, as the machine stores it), the
// window byte and the name (a length byte and 12 characters).

namespace {

constexpr std::uint32_t kMarkNodeBytes = 18;
constexpr std::size_t kWindowAt = 4, kNameAt = 5;

std::uint8_t* NodeBytes(Filer& f, FarPtr node) { return f.machine.memory.at(node); }

FarPtr NextOf(Filer& f, FarPtr node) {
  const std::uint8_t* p = NodeBytes(f, node);
  return FarPtr{std::uint16_t(p[2] | p[3] << 8), std::uint16_t(p[0] | p[1] << 8)};
}

void SetNext(Filer& f, FarPtr node, FarPtr next) {
  std::uint8_t* p = NodeBytes(f, node);
  p[0] = std::uint8_t(next.off), p[1] = std::uint8_t(next.off >> 8);
  p[2] = std::uint8_t(next.seg), p[3] = std::uint8_t(next.seg >> 8);
}

Window WindowOf(Filer& f, FarPtr node) { return Window(NodeBytes(f, node)[kWindowAt]); }

PStr<12> NameOf(Filer& f, FarPtr node) {
  PStr<12> name;
  std::memcpy(&name, NodeBytes(f, node) + kNameAt, sizeof name);
  return name;
}

FarPtr NewNode(Filer& f, Window w, const PStr<12>& name) {
  FarPtr node = DosAllocOrExit(f.machine.dos, f.storage, kMarkNodeBytes);
  SetNext(f, node, FarPtr{});
  NodeBytes(f, node)[kWindowAt] = std::uint8_t(w.number());
  std::memcpy(NodeBytes(f, node) + kNameAt, &name, sizeof name);
  return node;
}

void Append(Filer& f, FarPtr node) {
  MarkList& list = f.marks;
  if (list.tail.null()) {
    list.head = node;
  } else {
    SetNext(f, list.tail, node);
  }
  list.tail = node;
}

// The first node of window w with exactly this name leaves the list.
void RemoveNode(Filer& f, Window w, std::string_view name) {
  MarkList& list = f.marks;
  FarPtr previous;
  for (FarPtr node = list.head; !node.null(); previous = node, node = NextOf(f, node)) {
    if (WindowOf(f, node) != w || NameOf(f, node).view() != name) continue;
    FarPtr next = NextOf(f, node);
    if (previous.null()) {
      list.head = next;
    } else {
      SetNext(f, previous, next);
    }
    if (list.tail == node) list.tail = previous;
    DosFree(f.machine.dos, f.storage, node);  // a refusal is ignored
    return;
  }
}

void ReleaseAllNodes(Filer& f) {
  for (FarPtr node = f.marks.head; !node.null();) {
    FarPtr next = NextOf(f, node);
    DosFree(f.machine.dos, f.storage, node);
    node = next;
  }
  f.marks = {};
}

}  // namespace

void MarkEntry(Filer& f, Window w, int k) {
  MapListing(f.storage, f.machine.ems);
  FileEntry& e = Entry(f.listings(), w, k);
  PStr<12> name = e.name;
  FarPtr node = NewNode(f, w, name);  // may end the program: the mark waits
  MapListing(f.storage, f.machine.ems);
  Entry(f.listings(), w, k).mark = 1;
  Append(f, node);
}

void UnmarkEntry(Filer& f, Window w, int k) {
  MapListing(f.storage, f.machine.ems);
  FileEntry& e = Entry(f.listings(), w, k);
  e.mark = 0;
  RemoveNode(f, w, e.name.view());
}

PStr<12> TakeFirstMark(Filer& f, Window* window) {
  MarkList& list = f.marks;
  if (list.head.null()) return {};
  FarPtr node = list.head;
  PStr<12> name = NameOf(f, node);
  if (window) *window = Window(WindowOf(f, node));
  list.head = NextOf(f, node);
  if (list.head.null()) list.tail = {};
  DosFree(f.machine.dos, f.storage, node);
  return name;
}

void ClearMarks(Filer& f, Window w) {
  MapListing(f.storage, f.machine.ems);
  FileEntry* entries = ListingEntries(f.listings(), w);
  for (int k = 0; k < kMaxEntries; ++k) entries[k].mark = 0;
  ReleaseAllNodes(f);
}

std::vector<std::pair<Window, PStr<12>>> MarkedNames(Filer& f) {
  std::vector<std::pair<Window, PStr<12>>> out;
  for (FarPtr node = f.marks.head; !node.null(); node = NextOf(f, node))
    out.emplace_back(WindowOf(f, node), NameOf(f, node));
  return out;
}

bool MarkListEmpty(const MarkList& marks) { return marks.head.null(); }

}  // namespace kd
