/*
 * Keeps the marked files as a singly linked list of DOS blocks, joined by far pointers and held by
 * a head and a tail. Marking copies an entry's name into a new node and appends it, so the list
 * runs in marking order; unmarking searches by window and name. Entries are reached only after the
 * listings are mapped, while nodes are read directly. Head and tail are null together when the
 * list is empty, and each removal keeps it so.
 */
#include "model/mark_list.h"

#include <cstring>

#include "model/dos_memory.h"
#include "model/ems_frame.h"

namespace kd {

// Each node is an 18-byte DOS block in conventional memory: the far pointer
// to the next node (offset, then segment, as the machine stores it), the
// window byte and the name (a length byte and 12 characters).

namespace {

// 4 pointer bytes, 1 window byte and 13 name bytes make 18.
constexpr std::uint32_t kMarkNodeBytes = 18;
constexpr std::size_t kWindowAt = 4, kNameAt = 5;

FarPtr NextOf(Memory& memory, FarPtr node) {
  const std::uint8_t* p = memory.at(node);
  // Bytes 34 12 00 50 read as 5000:1234: the segment comes first in FarPtr but last in the node.
  return FarPtr{std::uint16_t(p[2] | p[3] << 8), std::uint16_t(p[0] | p[1] << 8)};
}

void SetNext(Memory& memory, FarPtr node, FarPtr next) {
  std::uint8_t* p = memory.at(node);
  p[0] = std::uint8_t(next.off), p[1] = std::uint8_t(next.off >> 8);
  p[2] = std::uint8_t(next.seg), p[3] = std::uint8_t(next.seg >> 8);
}

Window WindowOf(Memory& memory, FarPtr node) { return Window(memory.at(node)[kWindowAt]); }

PStr<12> NameOf(Memory& memory, FarPtr node) {
  PStr<12> name;
  std::memcpy(&name, memory.at(node) + kNameAt, sizeof name);
  return name;
}

FarPtr NewNode(const Marking& m, Window w, const PStr<12>& name) {
  Memory& memory = m.listings.memory;
  FarPtr node = DosAllocOrExit(m.dos, m.listings.storage, kMarkNodeBytes);
  SetNext(memory, node, FarPtr{});
  memory.at(node)[kWindowAt] = std::uint8_t(w.number());
  std::memcpy(memory.at(node) + kNameAt, &name, sizeof name);
  return node;
}

void Append(const Marking& m, FarPtr node) {
  MarkList& list = m.list;
  if (list.tail.null()) {
    list.head = node;
  } else {
    SetNext(m.listings.memory, list.tail, node);
  }
  list.tail = node;
}

// The first node of window w with exactly this name leaves the list.
void RemoveNode(const Marking& m, Window w, std::string_view name) {
  MarkList& list = m.list;
  Memory& memory = m.listings.memory;
  FarPtr previous;
  for (FarPtr node = list.head; !node.null(); previous = node, node = NextOf(memory, node)) {
    if (WindowOf(memory, node) != w || NameOf(memory, node).view() != name) continue;
    FarPtr next = NextOf(memory, node);
    if (previous.null()) {
      list.head = next;
    } else {
      SetNext(memory, previous, next);
    }
    // Removing the last node moves the tail back; for an only node it becomes null, which Append
    // takes as an empty list.
    if (list.tail == node) list.tail = previous;
    DosFree(m.dos, m.listings.storage, node);  // a refusal is ignored
    return;
  }
}

void ReleaseAllNodes(const Marking& m) {
  for (FarPtr node = m.list.head; !node.null();) {
    // Read before the free, since the link lies inside the block.
    FarPtr next = NextOf(m.listings.memory, node);
    DosFree(m.dos, m.listings.storage, node);
    node = next;
  }
  m.list = {};
}

}  // namespace

void MarkEntry(const Marking& m, Window w, int k) {
  m.listings.map();
  PStr<12> name = Entry(m.listings, w, k).name;
  FarPtr node = NewNode(m, w, name);  // may end the program: the mark waits
  // The allocation came in between, so the listings are mapped and the entry looked up again.
  m.listings.map();
  Entry(m.listings, w, k).mark = 1;
  Append(m, node);
}

void UnmarkEntry(const Marking& m, Window w, int k) {
  m.listings.map();
  FileEntry& e = Entry(m.listings, w, k);
  e.mark = 0;
  // The name is a view into the mapped entry, so the mapping must hold until the search ends.
  RemoveNode(m, w, e.name.view());
}

PStr<12> TakeFirstMark(const Marking& m, Window* window) {
  MarkList& list = m.list;
  Memory& memory = m.listings.memory;
  if (list.head.null()) return {};
  FarPtr node = list.head;
  PStr<12> name = NameOf(memory, node);
  if (window) *window = Window(WindowOf(memory, node));
  list.head = NextOf(memory, node);
  // Append tests the tail alone: a stale one would link the next node to a freed block.
  if (list.head.null()) list.tail = {};
  DosFree(m.dos, m.listings.storage, node);
  return name;
}

void ClearMarks(const Marking& m, Window w) {
  m.listings.map();
  FileEntry* entries = ListingEntries(m.listings, w);
  // Clears all slots, whatever the listing's count.
  for (int k = 0; k < kMaxEntries; ++k) entries[k].mark = 0;
  ReleaseAllNodes(m);
}

std::vector<std::pair<Window, PStr<12>>> MarkedNames(const MarkList& marks, Memory& memory) {
  std::vector<std::pair<Window, PStr<12>>> out;
  for (FarPtr node = marks.head; !node.null(); node = NextOf(memory, node))
    out.emplace_back(WindowOf(memory, node), NameOf(memory, node));
  return out;
}

bool MarkListEmpty(const MarkList& marks) { return marks.head.null(); }

}  // namespace kd
