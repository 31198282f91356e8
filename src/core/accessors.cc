/*
 * Reads the current window's path, cursor and listing for the commands, and carries out marking. A
 * mark is held twice: as a byte in the window's listing entry and as a node in one linked list
 * that serves both windows. The list's head and tail are both null when it is empty. MarkEntry
 * adds at the tail and TakeFirstMark takes from the head, so names come out in the order they were
 * marked. Listing entries are touched only after MapListing.
 */
#include "core/accessors.h"

#include <cstring>

#include "commands/nav/expand_path.h"
#include "console/screen.h"
#include "console/window_display.h"
#include "dir/load_window.h"
#include "dir/storage.h"
#include "messages/common/messages.h"

namespace kd {

// A stored value other than 2 counts as window 1, so the result is a valid window whatever the
// state block holds.
int CurrentWindow(Filer& f) { return f.state().currentWindow == 2 ? 2 : 1; }
int OtherWindow(Filer& f) { return 3 - CurrentWindow(f); }
PStr<79> CurrentFile(Filer& f) { return f.state().win(CurrentWindow(f)).cursorFile; }
PStr<67> CurrentPath(Filer& f) { return f.state().win(CurrentWindow(f)).path; }
PStr<67> OtherPath(Filer& f) { return f.state().win(OtherWindow(f)).path; }
void ResetMask(Filer& f) { f.state().win(CurrentWindow(f)).mask = "*.*"; }
int CursorRow(Filer& f) { return f.state().win(CurrentWindow(f)).cursorRow(); }
int Top(Filer& f) { return f.listingOf(CurrentWindow(f)).top; }
int Count(Filer& f) { return f.listingOf(CurrentWindow(f)).count; }
// Entries count from 1 and top is the number scrolled off above: top 20 with row 3 gives entry 23.
int CurrentEntryIndex(Filer& f) { return Top(f) + CursorRow(f); }

void UpperCaseInPlace(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (japaneseBuild() && IsLeadByte(c)) {
      ++i;  // the trail byte may look like a letter
      continue;
    }
    // Only ASCII a to z change; bytes above 7Fh stay as they are.
    if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
  }
}

DosText LongPathForm(Filer& f, std::string_view path) {
  if (!f.startup.longNames) return DosText(path);
  DosText out;
  if (!ok(f.machine.dos.longPathForm(path, out))) return DosText(path);
  if (out.size() > 253) out.resize(253);
  return out;
}

// --- the MarkList ------------------------------------------------------------
//
// Each node is an 18-byte DOS block in conventional memory: the far pointer
// to the next node (offset, then segment, as the machine stores it), the
// window byte and the name string[12].

namespace {

// 4 bytes of pointer, 1 of window and 13 of name (a length byte and 12 characters).
constexpr std::uint32_t kMarkNodeBytes = 18;
constexpr std::size_t kWindowAt = 4, kNameAt = 5;

std::uint8_t* NodeBytes(Filer& f, FarPtr node) { return f.machine.memory.at(node); }

// Low bytes come first: 34 12 00 50 reads as 5000:1234.
FarPtr NextOf(Filer& f, FarPtr node) {
  const std::uint8_t* p = NodeBytes(f, node);
  return FarPtr{std::uint16_t(p[2] | p[3] << 8), std::uint16_t(p[0] | p[1] << 8)};
}

void SetNext(Filer& f, FarPtr node, FarPtr next) {
  std::uint8_t* p = NodeBytes(f, node);
  p[0] = std::uint8_t(next.off), p[1] = std::uint8_t(next.off >> 8);
  p[2] = std::uint8_t(next.seg), p[3] = std::uint8_t(next.seg >> 8);
}

int WindowOf(Filer& f, FarPtr node) { return NodeBytes(f, node)[kWindowAt]; }

PStr<12> NameOf(Filer& f, FarPtr node) {
  PStr<12> name;
  std::memcpy(&name, NodeBytes(f, node) + kNameAt, sizeof name);
  return name;
}

FarPtr NewNode(Filer& f, int w, const PStr<12>& name) {
  FarPtr node = DosAllocOrExit(f, kMarkNodeBytes);
  // A null link marks the end of the list, and the walks stop on it.
  SetNext(f, node, FarPtr{});
  NodeBytes(f, node)[kWindowAt] = std::uint8_t(w);
  std::memcpy(NodeBytes(f, node) + kNameAt, &name, sizeof name);
  return node;
}

void Append(Filer& f, FarPtr node) {
  MarkList& list = f.marks;
  // A null tail stands for an empty list, so whatever removes the last node must clear the tail
  // too.
  if (list.tail.null()) {
    list.head = node;
  } else {
    SetNext(f, list.tail, node);
  }
  list.tail = node;
}

// The first node of window w with exactly this name leaves the list.
void RemoveNode(Filer& f, int w, std::string_view name) {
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
    // Removing the only node leaves previous null, which empties both ends.
    if (list.tail == node) list.tail = previous;
    DosFree(f, node);  // a refusal is ignored
    return;
  }
}

void ReleaseAllNodes(Filer& f) {
  for (FarPtr node = f.marks.head; !node.null();) {
    // The link lies inside the block, so it is read before the block is freed.
    FarPtr next = NextOf(f, node);
    DosFree(f, node);
    node = next;
  }
  f.marks = {};
}

// The name and extension of a full file name, split the way of the build.
std::string NamePart(std::string_view spec) {
  PathParts parts = SplitPath(spec);
  return parts.name.str() + parts.extension.str();
}

}  // namespace

// The name is copied and the listing mapped again after the allocation, so the earlier entry
// reference is not relied on. A second call for the same entry adds a second node.
void MarkEntry(Filer& f, int w, int k) {
  MapListing(f);
  FileEntry& e = Entry(f, w, k);
  PStr<12> name = e.name;
  FarPtr node = NewNode(f, w, name);  // may end the program: the mark waits
  MapListing(f);
  Entry(f, w, k).mark = 1;
  Append(f, node);
}

void UnmarkEntry(Filer& f, int w, int k) {
  MapListing(f);
  FileEntry& e = Entry(f, w, k);
  e.mark = 0;
  RemoveNode(f, w, e.name.view());
}

// Only the list shrinks; the entry's Mark byte stays as it was.
PStr<12> TakeFirstMark(Filer& f) {
  MarkList& list = f.marks;
  if (list.head.null()) return {};
  FarPtr node = list.head;
  PStr<12> name = NameOf(f, node);
  list.head = NextOf(f, node);
  if (list.head.null()) list.tail = {};
  DosFree(f, node);
  return name;
}

void ClearMarks(Filer& f, int w) {
  MapListing(f);
  FileEntry* entries = ListingEntries(f, w);
  // Slots past the count are cleared too, since KeepMarkedOnly leaves old marked entries there.
  for (int k = 0; k < kMaxEntries; ++k) entries[k].mark = 0;
  ReleaseAllNodes(f);
}

void KeepMarkedOnly(Filer& f, int w) {
  if (MarkListEmpty(f)) return;
  std::string name = NamePart(f.state().win(w).cursorFile.view());
  MapListing(f);
  FileEntry* entries = ListingEntries(f, w);
  WindowListing& listing = f.listingOf(w);
  int kept = 0;
  // Packs in place, which works because kept never passes k: with entries 2 and 5 of 6 marked,
  // they become 1 and 2 and the count 2.
  for (int k = 0; k < listing.count; ++k)
    if (entries[k].mark) entries[kept++] = entries[k];
  listing.count = std::uint16_t(kept);
  // If the cursor's file was not kept, the name is not found and PlaceCursor falls back to a row
  // near the top.
  PlaceCursor(f, w, name);
  DrawWindow(f, w);
}

// The result is a copy, so a caller may change marks while going through it.
std::vector<std::pair<int, PStr<12>>> MarkedNames(Filer& f) {
  std::vector<std::pair<int, PStr<12>>> out;
  for (FarPtr node = f.marks.head; !node.null(); node = NextOf(f, node))
    out.emplace_back(WindowOf(f, node), NameOf(f, node));
  return out;
}

bool MarkListEmpty(Filer& f) { return f.marks.head.null(); }

}  // namespace kd
