// The marks in marking order. Each node is its own 18-byte DOS block: far
// pointer to the next node, the window byte, the name (a length byte, 12 characters). The
// operations keep each entry's Mark byte and the list in step.
#pragma once
#include <utility>
#include <vector>

#include "base/pstr.h"
#include "machine/dos/dos.h"
#include "machine/memory/memory.h"
#include "model/listings.h"
#include "model/window.h"

namespace kd {

struct MarkList {
  FarPtr head;
  FarPtr tail;
};

// What the mark operations change: the list, the Mark bytes of the two
// listings and the DOS blocks the nodes live in (the listings' memory and
// storage hold them). A view of the filer's state: it holds references and
// is passed by value.
struct Marking {
  MarkList& list;
  Listings listings;
  Dos& dos;
};

// Mark operations (k from 1). Marking allocates an 18-byte DOS block; when
// none is left the program ends with exit code 5.
void MarkEntry(const Marking& m, Window w, int k);
void UnmarkEntry(const Marking& m, Window w, int k);
// Empty when nothing is marked; window, when given, gets the node's window.
PStr<12> TakeFirstMark(const Marking& m, Window* window = nullptr);
void ClearMarks(const Marking& m, Window w);  // all Mark bytes of w; the whole list

// The list in marking order (window, name), without changing it; the
// nodes are in memory.
std::vector<std::pair<Window, PStr<12>>> MarkedNames(const MarkList& marks, Memory& memory);
bool MarkListEmpty(const MarkList& marks);

}  // namespace kd
